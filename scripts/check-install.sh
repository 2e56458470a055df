#!/usr/bin/env bash
# Installs a build into a temporary root (DESTDIR) and checks the installation as a
# desktop would see it: the desktop entry, metainfo, manual pages, file types and bash
# completion pass their validators; the installed window, started offscreen in Hungarian
# with an installed skin, shows its translated captions and the skin; the installed
# command line works on the demo firmware.
#   scripts/check-install.sh [BUILD_FOLDER]     (default: build/)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
fail() {
  echo "check-install: $*" >&2
  exit 1
}

DESTDIR="$stage/root" cmake --install "$build" > /dev/null
prefix=$(cmake -L -N "$build" 2> /dev/null | sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p')
root="$stage/root$prefix"
share="$root/share"
[ -x "$root/bin/glyphsmith" ] && [ -x "$root/bin/glyphsmith-cli" ] || fail "the programs are not in $root/bin"

# The validators: errors, warnings and hints fail (a hint is what names an entry with two
# main categories, which some menus show twice).
out=$(desktop-file-validate "$share/applications/glyphsmith.desktop" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate complains: $out"
appstreamcli validate --no-net --pedantic "$share/metainfo/org.glyphsmith.glyphsmith.metainfo.xml" \
  || fail "appstreamcli validate"
for page in "$share/man/man1/glyphsmith.1.gz" "$share/man/man1/glyphsmith-cli.1.gz"; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 > /dev/null)
  [ -z "$warnings" ] || fail "man --warnings $page: $warnings"
done
xmllint --noout "$share/mime/packages/glyphsmith.xml" || fail "xmllint on the file types"
mkdir -p "$stage/mime/packages"
cp "$share/mime/packages/glyphsmith.xml" "$stage/mime/packages/"
update-mime-database "$stage/mime" > /dev/null 2>&1 || fail "update-mime-database"
for glob in 'application/x-glyphsmith-project:\*.imt' 'text/x-vkp:\*.vkp'; do
  grep -q "$glob" "$stage/mime/globs2" || fail "the file types do not give $glob"
done
for size in 16x16 32x32 48x48 128x128 256x256; do
  file -b "$share/icons/hicolor/$size/apps/glyphsmith.png" | grep -q "${size/x/ x }," \
    || fail "the $size icon is not $size"
done
xmllint --noout "$share/icons/hicolor/scalable/apps/glyphsmith.svg" || fail "the scalable icon"
bash -n "$share/bash-completion/completions/glyphsmith-cli" || fail "the bash completion"
echo "check-install: validators clean"

# The installed window, offscreen, with a user's settings asking for Hungarian and the
# skin Graphite, which only the installed data folder holds. The probe reports what the
# window shows and closes it.
home="$stage/home"
mkdir -p "$home/config/Velmor" "$home/data"
printf '[fmMain]\nLanguage=hu\nsSkinManager1_SkinName=Graphite\nsSkinManager1_Active=true\n' \
  > "$home/config/Velmor/Glyphsmith.conf"
XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$stage" \
  QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH="$build/probe" QT_QPA_GENERIC_PLUGINS=glyphsmithprobe \
  GLYPHSMITH_PROBE="$stage/window.txt" timeout 120 "$root/bin/glyphsmith" \
  || fail "the installed window did not start and close"
[ -s "$stage/window.txt" ] || fail "the probe saw no window"
translated=$(sed -n '/^msgid "Use names"$/{n;s/^msgstr "\(.*\)"$/\1/p}' "$here/locale/hu/LC_MESSAGES/default.po")
[ -n "$translated" ] || fail "no Hungarian \"Use names\" in the catalogue"
grep -qxF "caption: $translated" "$stage/window.txt" || fail "the window shows no \"$translated\""
grep -qx 'language: Magyar' "$stage/window.txt" || fail "the window's language is not Hungarian"
grep -qx 'skin: Graphite' "$stage/window.txt" || fail "the window's skin is not Graphite"
grep -qx 'sheet: shown' "$stage/window.txt" || fail "the skin's sheet is not shown"
echo "check-install: the installed window shows \"$translated\" and the skin Graphite"

# The installed command line on the demo firmware.
cli="$root/bin/glyphsmith-cli"
demo="$stage/demo"
"$cli" --version | grep -q '^Glyphsmith v' || fail "glyphsmith-cli --version"
"$cli" make-demo "$demo" > /dev/null
"$cli" info "$demo/demo_MAIN.mbn" --names "$demo/IconsHash.xml" | grep -q '^Names table:' || fail "glyphsmith-cli info"
[ "$("$cli" list "$demo/demo_MAIN.raw" --json | grep -c '"index"')" -gt 100 ] || fail "glyphsmith-cli list"
"$cli" patch "$demo/demo_MAIN.raw" "$demo/edit.vkp" --delete '#0' --delete '#1' --raw --log "$demo/edit.log" \
  || fail "glyphsmith-cli patch"
grep -q 'Patch verified' "$demo/edit.log" || fail "the patch was not verified"
"$cli" restore-patch "$demo/demo_MAIN.raw" "$demo/restore.vkp" || fail "glyphsmith-cli restore-patch"
echo "check-install: the installed glyphsmith-cli works on the demo firmware"
