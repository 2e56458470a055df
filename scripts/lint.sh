#!/usr/bin/env bash
# Checks the sources: every C++ file laid out as .clang-format says, and the core free of
# what .clang-tidy looks for. Uses the compile commands of the build folder given as $1
# (default build/), which must have been configured. Runs JOBS clang-tidy at once.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=common.sh
. "$here/scripts/common.sh"
build=${1:-$here/build}
cd "$here"

git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

# The layers (CONTRIBUTING.md): glyphsmith_formats includes nothing of the editing state or
# its commands, and the engine nothing of the window toolkit. The build catches a call
# against the layers; this catches the include that would start one.
layers=$(git grep -nE '^#include "[^"]*(editing|commands)/' -- src/core/base src/core/firmware src/core/codec \
  src/core/formats || true)
toolkit=$(git grep -nE '^#include <Qt(Gui|Widgets)\b' -- src/core || true)
if [ -n "$layers$toolkit" ]; then
  [ -n "$layers" ] && printf 'glyphsmith_formats includes the editing layer:\n%s\n' "$layers" >&2
  [ -n "$toolkit" ] && printf 'the engine includes the window toolkit:\n%s\n' "$toolkit" >&2
  exit 1
fi
# clang-tidy's error stream counts the warnings it left out (those of headers outside the
# core and of checks that are off); that count goes, and all else it says there (an error
# and the file it could not check) stays.
{ git ls-files 'src/core/*.cpp' | xargs -P "$JOBS" -n 4 clang-tidy -p "$build" --quiet 2>&1 1>&3 3>&- \
  | { grep -vxE '[0-9]+ warnings? generated\.' >&2 || true; }; } 3>&1
