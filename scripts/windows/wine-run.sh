#!/usr/bin/env bash
# Runs a Windows program under Wine as the Windows build's steps and tests do: in the
# project's own Wine prefix (made on first use) unless WINEPREFIX names another, without
# Wine's debug output, without its offers to install Mono and Gecko, and without menu
# entries and file types added to this desktop for what is installed into Wine. The
# picture tools built for Windows are on its PATH (unless WINEPATH is set, even empty), as
# the system's are for the Linux build's tests. Its exit status is the program's. CMake
# runs the programs it cross-builds through this.
# Wine hands no QT_ variable of this environment to its programs, so the Qt settings the
# tests need are the prefix's own user environment: QtTest writes to the standard streams
# rather than to a debugger, and the offscreen platform, which on Windows has no fonts of
# the system's, takes Debian's DejaVu fonts.
#   scripts/windows/wine-run.sh PROGRAM.exe [ARGUMENT...]
set -euo pipefail
# shellcheck source=env.sh
. "$(dirname "$0")/env.sh"
export WINEPREFIX=${WINEPREFIX:-$glyphsmith_cache/wine}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}
export WINEPATH=${WINEPATH-Z:${GLYPHSMITH_MINGW_PREFIX//\//\\}\\bin}
prepared() { grep -qs '"QT_QPA_FONTDIR"' "$WINEPREFIX/user.reg"; }
if ! prepared; then
  # Made once, quietly: its first-run messages are not the program's output.
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if ! prepared; then
      [ -e "$WINEPREFIX/system.reg" ] || "$glyphsmith_wine" wineboot --init > /dev/null 2>&1
      for setting in QT_FORCE_STDERR_LOGGING=1 'QT_QPA_FONTDIR=Z:\usr\share\fonts\truetype\dejavu'; do
        "$glyphsmith_wine" reg add 'HKCU\Environment' /v "${setting%%=*}" /d "${setting#*=}" /f > /dev/null
      done
    fi
    "$glyphsmith_wineserver" --wait
  ) 9> "$WINEPREFIX.lock"
fi
exec "$glyphsmith_wine" "$@"
