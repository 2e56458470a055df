#!/usr/bin/env bash
# Makes the Windows downloads from the cross build (scripts/windows/build.sh, in
# build-windows/): the portable folder as glyphsmith-VERSION-win64.zip and the setup
# program glyphsmith-VERSION-setup.exe (NSIS), both from one `cmake --install`, into
# OUTDIR (default: the project folder). With --names FILE, the folder carries that names
# file as IconsHash.xml. scripts/windows/test.sh tests both under Wine.
#   scripts/windows/package.sh [--names IconsHash.xml] [OUTDIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
names=
if [ "${1:-}" = --names ]; then
  names=$(realpath "$2")
  shift 2
fi
out=$(mkdir -p "${1:-$here}" && cd "${1:-$here}" && pwd)
build=$here/build-windows

"$here/scripts/windows/build.sh" "$build"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name=glyphsmith-$version-win64
work=$build/package
folder=$work/$name
rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$folder" --strip > /dev/null
if [ -n "$names" ]; then cp "$names" "$folder/IconsHash.xml"; fi

# The zip holds the folder itself, its entries in a fixed order.
(cd "$work" && find "$name" -print | LC_ALL=C sort | zip -X -q -9 "$name.zip" -@)

# The setup program installs the folder's files and its uninstaller removes the same
# files and then their folders, deepest first, each only if nothing else is left in it.
nsis_path() { printf '%s' "${1//\//\\}" | sed 's/\$/$$/g'; }
{
  (cd "$folder" && find . -type d | LC_ALL=C sort) | while read -r dir; do
    rel=${dir#.}
    echo "SetOutPath \"\$INSTDIR$(nsis_path "$rel")\""
    (cd "$folder/$dir" && find . -maxdepth 1 -type f | LC_ALL=C sort) | while read -r file; do
      echo "File \"$folder/${rel#/}${rel:+/}${file#./}\""
    done
  done
} > "$work/files.nsh"
{
  (cd "$folder" && find . -type f | LC_ALL=C sort) | while read -r file; do
    echo "Delete \"\$INSTDIR$(nsis_path "${file#.}")\""
  done
  (cd "$folder" && find . -mindepth 1 -type d | LC_ALL=C sort -r) | while read -r dir; do
    echo "RMDir \"\$INSTDIR$(nsis_path "${dir#.}")\""
  done
} > "$work/unfiles.nsh"
copyright=$(grep -m 1 '^Copyright ' "$folder/LICENSE.txt" | tr -d '\r')
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DCOPYRIGHT="$copyright" -DOUTFILE="$work/glyphsmith-$version-setup.exe" \
  -DICON="$build/windows/glyphsmith.ico" -DFILES="$work/files.nsh" -DUNFILES="$work/unfiles.nsh" \
  "$here/packaging/windows/installer.nsi"

for made in "$work/$name.zip" "$work/glyphsmith-$version-setup.exe"; do
  cp "$made" "$out/"
  echo "package: $out/$(basename "$made") ($(du -h "$made" | cut -f1))"
done
