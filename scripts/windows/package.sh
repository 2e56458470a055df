#!/usr/bin/env bash
# Makes the Windows downloads from the cross build (scripts/windows/build.sh, in
# build-windows/): the setup program glyphsmith-VERSION-setup.exe (NSIS) and the portable
# folder as glyphsmith-VERSION-win64.zip, both from one `cmake --install`, the zip with the
# marker portable.ini that keeps its settings and cache inside it; and
# glyphsmith-VERSION-sources.zip, the corresponding source of the GNU GPL and LGPL parts
# they carry (the Debian source packages build-deps.sh built them from, and its recipe).
# Into OUTDIR (default: the project folder). With --names FILE, the folder carries that
# names file as IconsHash.xml. scripts/windows/test.sh tests all three under Wine.
#   scripts/windows/package.sh [--names IconsHash.xml] [OUTDIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=env.sh
. "$here/scripts/windows/env.sh"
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
# The DLLs are installed as files, which --strip leaves as they came (the C++ runtime's with
# its symbols).
find "$folder" -name '*.dll' -exec x86_64-w64-mingw32-strip --strip-unneeded {} +
if [ -n "$names" ]; then cp "$names" "$folder/IconsHash.xml"; fi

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
# The Finish page's picture: the program's icon on the window's blue, 164 x 314.
pngtopam -alphapam "$here/resources/appicon/glyphsmith-128.png" > "$work/icon.pam"
ppmmake '#2b4c7e' 164 314 | pamcomp -align=center -valign=middle "$work/icon.pam" - | ppmtobmp -bpp 24 \
  > "$work/finish.bmp" 2> /dev/null
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DCOPYRIGHT="$copyright" -DOUTFILE="$work/glyphsmith-$version-setup.exe" \
  -DICON="$build/windows/glyphsmith.ico" -DPICTURE="$work/finish.bmp" -DFILES="$work/files.nsh" \
  -DUNFILES="$work/unfiles.nsh" "$here/packaging/windows/installer.nsi"

# The zip holds the folder itself with the portable marker, its entries in a fixed order.
printf '%s\r\n' "; This file makes the folder portable: Glyphsmith keeps its settings in Glyphsmith.ini" \
  "; and its cache in cache\\ beside it, and nothing in the registry or the user's folders." \
  > "$folder/portable.ini"
(cd "$work" && find "$name" -print | LC_ALL=C sort | zip -X -q -9 "$name.zip" -@)

# The sources: each Debian source package as the archive serves it (.dsc and tarballs,
# which dpkg-source -x unpacks), the recipe, and a note saying so.
sources=glyphsmith-$version-sources
mkdir -p "$work/$sources/recipe"
cp -r "$GLYPHSMITH_MINGW_PREFIX/sources/." "$work/$sources/"
cp "$here/scripts/windows/build-deps.sh" "$here/scripts/windows/env.sh" "$here/scripts/common.sh" \
  "$here/cmake/mingw-w64-x86_64.cmake" "$work/$sources/recipe/"
{
  echo "The corresponding source of the parts of Glyphsmith $version for Windows that are under"
  echo "the GNU GPL or LGPL: Qt (qt6-base, LGPL-3.0), pngquant and libimagequant (GPL-3.0-or-later)."
  echo
  echo "Each folder holds a Debian source package as Debian's archive serves it;"
  echo "\"dpkg-source -x NAME.dsc\" unpacks it with Debian's changes. recipe\\build-deps.sh is"
  echo "the script that built them, with MinGW-w64, into the DLLs and programs of the"
  echo "downloads (its functions build_qt and build_pngquant)."
} | sed 's/$/\r/' > "$work/$sources/SOURCES.txt"
(cd "$work" && find "$sources" -print | LC_ALL=C sort | zip -X -q -9 "$sources.zip" -@)

for made in "$work/glyphsmith-$version-setup.exe" "$work/$name.zip" "$work/$sources.zip"; do
  cp "$made" "$out/"
  echo "package: $out/$(basename "$made") ($(du -h "$made" | cut -f1))"
done
