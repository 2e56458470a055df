#!/usr/bin/env bash
# Tests the Windows build under Wine: the unit and window tests through ctest; the
# command line on the demo firmware, its patch checked by the Linux build's own VKP
# reader; Windows paths (a drive letter and backslashes, a project saved with such a path
# and loaded again, non-ASCII names) and CR LF in what it writes; a fitted patch the same
# as the Linux build's; the portable zip with its picture tools and Qt found beside the
# programs, keeping its settings and cache inside itself; the sources zip; the setup
# program installed silently, used, and uninstalled without a trace; and the real window
# on Xvfb from the portable folder: how long it takes to show its firmware, and a
# screenshot. Failing ctest entries do not stop the later phases: they are listed at the
# end, and the run fails.
# Builds what is missing first (scripts/windows/build.sh, package.sh); the libraries for
# Windows come from scripts/windows/build-deps.sh.
# JOBS (scripts/common.sh) sets how many compilations and tests run at once.
#   scripts/windows/test.sh
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../common.sh
. "$here/scripts/common.sh"
# shellcheck source=env.sh
. "$here/scripts/windows/env.sh"
build=$here/build-windows
run=$here/scripts/windows/wine-run.sh
export WINEPREFIX=${WINEPREFIX:-$glyphsmith_cache/wine}
scratch=$(mktemp -d)
ctest_failures=()
report_ctest() {
  [ ${#ctest_failures[@]} -eq 0 ] || printf 'windows test: ctest failed: %s\n' "${ctest_failures[@]}" >&2
}
trap 'rm -rf "$scratch"; "$glyphsmith_wineserver" -k 2> /dev/null || true' EXIT
fail() {
  echo "windows test: $*" >&2
  report_ctest
  exit 1
}
phase() {
  local took=$((SECONDS - phase_start))
  [ -z "${phase_name:-}" ] || timings+=("$(printf '%-34s %dm%02ds' "$phase_name" $((took / 60)) $((took % 60)))")
  phase_name=$1
  phase_start=$SECONDS
  echo "windows test: $phase_name"
}
timings=()
phase_start=$SECONDS

phase "build"
"$here/scripts/windows/build.sh" "$build"
bin=$build/bin
# The Linux command line reads the patches the Windows one writes.
linux_cli=$here/build/bin/glyphsmith-cli
if [ ! -x "$linux_cli" ]; then
  [ -e "$here/build/build.ninja" ] || glyphsmith_configure "$here/build"
  cmake --build "$here/build" --parallel "$JOBS" --target glyphsmith-cli
fi

phase "ctest under Wine"
# The Wine server is started here, for the whole run: one that a test's program starts
# keeps that test's output open while other tests use it, and ctest would wait for it.
"$run" cmd /c exit 0 # the prefix made ready
"$glyphsmith_wineserver" -k 2> /dev/null || true
"$glyphsmith_wineserver" -p > /dev/null 2>&1
if ! (cd "$build" && ctest --output-on-failure -j "$JOBS"); then
  mapfile -t ctest_failures < <(sed -n 's/^[0-9]*:\(.*\)$/\1/p' "$build/Testing/Temporary/LastTestsFailed.log")
  [ ${#ctest_failures[@]} -gt 0 ] || ctest_failures=("ctest itself")
fi
# Ended, so that the window's screenshot gets a server and desktop with a display.
"$glyphsmith_wineserver" -k

# A Windows path of a file here: the drive letter, backslashes.
winpath() { "$run" winepath -w "$1" 2> /dev/null | tr -d '\r'; }

phase "command line on the demo firmware"
# Folder and file names outside ASCII, in the code page Wine gives its programs here
# (Windows-1252); the project file keeps its firmware's name in that code page.
work="$scratch/Müller ñ"
mkdir -p "$work"
demo=$(winpath "$work/démo")
"$run" "$bin/glyphsmith-cli.exe" make-demo "$demo" > /dev/null
firmware="$demo\\demo_MAIN.raw"
[[ $firmware == [A-Z]:\\* ]] || fail "not a Windows path: $firmware"
"$run" "$bin/glyphsmith-cli.exe" list "$firmware" | tr -d '\r' > "$scratch/list-windows.txt"
"$linux_cli" list "$work/démo/demo_MAIN.raw" > "$scratch/list-linux.txt"
cmp -s "$scratch/list-windows.txt" "$scratch/list-linux.txt" || fail "list differs from the Linux build's"

# A patch with a replacement and a deletion, the same bytes as the Linux build writes,
# CR LF at every line's end and nowhere else; the Linux VKP reader finds every line.
cp "$here/tests/data/pngsuite/basn6a08.png" "$work/Ñandú.png"
first_of_kind() { awk -v kind="$1" '$3 == kind { print "#" $1; exit }' "$scratch/list-linux.txt"; }
png=$(first_of_kind PNG)
[ -n "$png" ] || fail "no PNG picture to replace"
"$run" "$bin/glyphsmith-cli.exe" patch "$firmware" "$demo\\Änderung.vkp" --raw --delete '#0' \
  --replace "$png=$(winpath "$work/Ñandú.png")" > /dev/null
"$linux_cli" patch "$work/démo/demo_MAIN.raw" "$scratch/linux.vkp" --raw --delete '#0' \
  --replace "$png=$work/Ñandú.png" > /dev/null
vkp="$work/démo/Änderung.vkp"
cmp -s "$vkp" "$scratch/linux.vkp" || fail "the patch differs from the Linux build's"
[ "$(tr -cd '\n' < "$vkp" | wc -c)" = "$(grep -c $'\r$' "$vkp")" ] || fail "a line of the patch does not end in CR LF"
grep -q $'\r\r' "$vkp" && fail "the patch has a doubled CR"
[ -e "$work/démo/Änderung_preview.png" ] || fail "no preview beside the patch"
"$linux_cli" inspect-vkp "$work/démo/demo_MAIN.raw" "$vkp" > "$scratch/inspect.txt"
for expected in "^  $png .* replaced" '^  #0 .* deleted' '^Lines that do not match the firmware: 0$'; do
  grep -q "$expected" "$scratch/inspect.txt" || fail "the Linux VKP reader does not find the edits: $(cat "$scratch/inspect.txt")"
done

# "Reduce colors to fit" with the pngquant.exe beside the programs gives the Linux build's
# patch (Debian's pngquant, of the same source). A demo large enough for fitting; its
# largest PNG picture, grained as a scan gives it back, fits its entry only reduced.
"$linux_cli" make-demo "$work/fit" --pictures 160 --size 2097152 --seed 7 --names-seed 7 > /dev/null
largest_png=$("$linux_cli" list "$work/fit/demo_MAIN.raw" | awk '$3 == "PNG" { print $6 * $7, "#" $1 }' | sort -n \
  | tail -n 1 | cut -d' ' -f2)
"$linux_cli" export "$work/fit/demo_MAIN.raw" "$largest_png" "$scratch/largest.png" > /dev/null
python3 - "$scratch/largest.png" "$work/grained.png" << 'EOF2'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
w, h, depth, kind = struct.unpack(">IIBB", data[16:26])
assert depth == 8 and kind == 6, "an 8-bit RGBA picture"
idat, pos = b"", 8
while pos < len(data):
    length, name = struct.unpack(">I4s", data[pos:pos + 8])
    idat += data[pos + 8:pos + 8 + length] if name == b"IDAT" else b""
    pos += 12 + length
raw, stride, rows, prev = zlib.decompress(idat), w * 4, [], bytearray(w * 4)
for y in range(h):
    f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a, b, c = line[i - 4] if i >= 4 else 0, prev[i], prev[i - 4] if i >= 4 else 0
        p = a + b - c
        pred = [0, a, b, (a + b) // 2, a if abs(p - a) <= abs(p - b) and abs(p - a) <= abs(p - c) else b if abs(p - b) <= abs(p - c) else c][f]
        line[i] = (line[i] + pred) & 255
    rows.append(line)
    prev = line
out = b""
for y, line in enumerate(rows):
    for x in range(stride):
        grain = ((x * 2654435761) ^ (y * 2246822519)) % 4294967296 >> 31
        line[x] = 255 if x % 4 == 3 else min(255, line[x] + grain)
    out += b"\0" + bytes(line)
chunk = lambda name, body: struct.pack(">I", len(body)) + name + body + struct.pack(">I", zlib.crc32(name + body))
open(sys.argv[2], "wb").write(data[:8] + chunk(b"IHDR", data[16:29]) + chunk(b"IDAT", zlib.compress(out, 9)) + chunk(b"IEND", b""))
EOF2
fit_firmware=$(winpath "$work/fit/demo_MAIN.raw")
"$run" "$bin/glyphsmith-cli.exe" patch "$fit_firmware" "$(winpath "$work/fit")\\fitted.vkp" --fit --no-cache \
  --replace "$largest_png=$(winpath "$work/grained.png")" | tr -d '\r' > "$scratch/fit-windows.txt" \
  || fail "fitting failed under Wine: $(cat "$scratch/fit-windows.txt")"
"$linux_cli" patch "$work/fit/demo_MAIN.raw" "$scratch/fitted.vkp" --fit --no-cache \
  --replace "$largest_png=$work/grained.png" > "$scratch/fit-linux.txt"
grep -q 'reduced to' "$scratch/fit-windows.txt" || fail "nothing was reduced to fit: $(cat "$scratch/fit-windows.txt")"
cmp -s "$scratch/fit-windows.txt" "$scratch/fit-linux.txt" || fail "fitting says otherwise than on Linux"
cmp -s "$work/fit/fitted.vkp" "$scratch/fitted.vkp" || fail "the fitted patch differs from the Linux build's"

# A project saved with the backslashed path holds the firmware's full path (Qt writes it
# with forward slashes, which Windows takes as well) and loads again, the firmware given
# with forward slashes.
"$run" "$bin/glyphsmith-cli.exe" patch "$firmware" --raw --delete '#0' --save-project "$demo\\work.imt" > /dev/null
"$run" "$bin/glyphsmith-cli.exe" patch "${firmware//\\//}" "$demo\\again.vkp" --raw \
  --project "$demo\\work.imt" > /dev/null
python3 - "$work/démo/work.imt" "$firmware" << 'EOF' || fail "the project does not hold the firmware's Windows path"
import sys, zlib
data = zlib.decompress(open(sys.argv[1], "rb").read())
sys.exit(0 if sys.argv[2].replace("\\", "/").encode("cp1252") in data else 1)
EOF
"$linux_cli" inspect-vkp "$work/démo/demo_MAIN.raw" "$work/démo/again.vkp" | grep -q '^  #0 .* deleted' \
  || fail "the patch from the loaded project does not delete #0"

# A console is given the characters themselves: a name the code page lacks reaches the
# terminal whole (Wine passes a console's text on as UTF-8); a pipe gets the code page.
touch "$work/démo/Прошивка.vkp"
refuse=("$bin/glyphsmith-cli.exe" patch "$firmware" "$demo\\Прошивка.vkp" --delete '#0')
out=$(script -qec "$(printf '%q ' "$run" "${refuse[@]}")" /dev/null || true)
grep -q 'Прошивка.vkp: already exists' <<< "$out" || fail "the console does not show the name of the file: $out"
out=$("$run" "${refuse[@]}" 2>&1 || true)
grep -q '?\{8\}\.vkp: already exists' <<< "$out" || fail "a pipe does not get the code page: $out"

phase "portable zip"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
zip=$here/glyphsmith-$version-win64.zip
setup=$here/glyphsmith-$version-setup.exe
sources_zip=$here/glyphsmith-$version-sources.zip
# Made afresh: the downloads depend on more than the programs (the setup's script, the texts).
"$here/scripts/windows/package.sh" > /dev/null
unzip -q "$zip" -d "$work"
portable="$work/glyphsmith-$version-win64"
for f in glyphsmith.exe glyphsmith-cli.exe portable.ini README.txt LICENSE.txt locale Skins Qt6Core.dll Qt6Gui.dll \
  Qt6Widgets.dll platforms/qwindows.dll styles/qwindowsvistastyle.dll libstdc++-6.dll licences/qt licences/pngquant; do
  [ -e "$portable/$f" ] || fail "the zip lacks $f"
done
tools=()
for t in pngcrush zopflipng optipng pngquant; do
  if [ -e "$portable/$t.exe" ]; then tools+=("$t"); fi
done
[ ${#tools[@]} = 4 ] || fail "the zip lacks picture tools: it holds ${tools[*]:-none}"
# The texts for people in CR LF throughout.
while IFS= read -r -d '' text; do
  [ "$(tr -cd '\n' < "$text" | wc -c)" = "$(grep -c $'\r$' "$text")" ] || fail "not CR LF throughout: ${text#"$work/"}"
done < <(find "$portable" \( -name '*.txt' -o -path '*/licences/*' \) -type f -print0)
# The sources zip holds every file of the source packages of Qt, pngquant and
# libimagequant, as their .dsc lists them with their checksums, and the recipe.
unzip -q "$sources_zip" -d "$scratch/sources"
sources_folder="$scratch/sources/glyphsmith-$version-sources"
for package in qt6-base pngquant libimagequant; do
  dsc=$(find "$sources_folder/$package" -name '*.dsc' | head -n 1)
  [ -n "$dsc" ] || fail "the sources zip lacks the source package of $package"
  (cd "$(dirname "$dsc")" && awk '/^Checksums-Sha256:/ { on = 1; next } /^[^ ]/ { on = 0 } on { print $1 "  " $3 }' \
    "$dsc" | sha256sum --quiet -c -) || fail "the source package of $package is incomplete"
done
[ -e "$sources_folder/recipe/build-deps.sh" ] || fail "the sources zip lacks the recipe"
grep -q "glyphsmith-$version-sources.zip" "$portable/README.txt" || fail "README.txt does not name the sources"
# What a portable folder must leave as it was: the program's and Qt's registry keys and
# the program's folders among the user's (which the tests before may have used).
user_profile=$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n 1)
outside_portable() {
  local key
  for key in 'HKCU\Software\Velmor' 'HKCU\Software\QtProject'; do
    "$run" reg query "$key" /s 2> /dev/null | tr -d '\r' || true
  done
  find "$user_profile/AppData" -path '*/Velmor*' | LC_ALL=C sort
}
outside_portable > "$scratch/outside-before.txt"
# Not on PATH here: only beside the program.
export WINEPATH=
# A names file beside the program is read without being named.
"$linux_cli" list "$work/démo/demo_MAIN.raw" --names "$work/démo/IconsHash.xml" > "$scratch/names-linux.txt"
cp "$work/démo/IconsHash.xml" "$portable/"
"$run" "$portable/glyphsmith-cli.exe" list "$firmware" | tr -d '\r' | cmp -s - "$scratch/names-linux.txt" \
  || fail "the names file beside the program is not read"
rm "$portable/IconsHash.xml"
# The tools are found beside the program and prepare a packed and a PNG replacement, of a
# picture small enough for any entry; a copy of the folder without them says that they are
# missing.
packed=$(first_of_kind PKI)
cp "$here/tests/data/pngsuite/basn3p02.png" "$work/Kästchen.png"
prepare() {
  local small
  small=$(winpath "$work/Kästchen.png")
  "$run" "$1\\glyphsmith-cli.exe" patch "$firmware" "$2" --force --log "$2.log" \
    --replace "$png=$small" --replace "$packed=$small" 2>&1 | tr -d '\r'
}
out=$(prepare "$(winpath "$portable")" "$demo\\tools.vkp") || fail "the patch with the bundled tools failed: $out"
grep -q 'Error while' <<< "$out" && fail "the bundled picture tools failed: $out"
grep -q 'zopflipng used' "$work/démo/tools.vkp.log" || fail "zopflipng did not run: $(cat "$work/démo/tools.vkp.log")"
cp -r "$portable" "$work/without tools"
rm "$work/without tools"/{pngcrush,zopflipng,optipng}.exe
out=$(prepare "$(winpath "$work/without tools")" "$demo\\no-tools.vkp" || true)
grep -q 'Error while converting image to RGBA' <<< "$out" || fail "without the tools no error was shown: $out"
[ -n "$(ls -A "$portable/cache/prepared" 2> /dev/null)" ] || fail "the portable folder keeps no cache of its own"

phase "setup program"
# A Wine prefix of its own: what is in it before the setup runs is all that may be left
# after the uninstaller, but for the temporary folder, where the uninstaller runs from a
# copy of itself. The keys and the folder every Windows profile has are made first, and
# .vkp belongs to another program, a flasher, which has it back after uninstalling.
install_prefix=$scratch/install-wine
user_classes='HKCU\Software\Classes'
uninstall_keys='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall'
in_install_prefix() { WINEPREFIX=$install_prefix "$run" "$@"; }
snapshot() {
  (cd "$install_prefix/drive_c" && find . -path ./windows -prune -o -path './users/*/Temp' -prune -o -print \
    | LC_ALL=C sort)
  in_install_prefix reg query "$user_classes" /s | tr -d '\r'
  in_install_prefix reg query "$uninstall_keys" /s | tr -d '\r'
}
in_install_prefix reg add "$user_classes" /f > /dev/null
in_install_prefix reg add "$uninstall_keys" /f > /dev/null
in_install_prefix reg add "$user_classes\\.vkp" /ve /d Flasher.Patch /f > /dev/null
profile=$(find "$install_prefix/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public)
mkdir -p "$profile/AppData/Local/Programs"
snapshot > "$scratch/before.txt"
# Installed twice: the second replaces the first, as an update does.
for _ in 1 2; do
  in_install_prefix "$(winpath "$setup")" /S
  WINEPREFIX=$install_prefix "$glyphsmith_wineserver" --wait
done
installed=$profile/AppData/Local/Programs/Glyphsmith
[ -d "$installed" ] || fail "nothing installed under %LOCALAPPDATA%\\Programs\\Glyphsmith"
# Its path as the prefix's programs see it, on drive C:.
installed_win=$(WINEPREFIX=$install_prefix winpath "$installed")
diff <(cd "$portable" && find . ! -name portable.ini ! -path './cache*' ! -name Glyphsmith.ini | LC_ALL=C sort) \
  <(cd "$installed" && find . ! -name uninstall.exe | LC_ALL=C sort) \
  || fail "the installed files are not the portable folder's, but for its marker"
in_install_prefix reg query "$uninstall_keys\\Glyphsmith" /v EstimatedSize | grep -q REG_DWORD \
  || fail "the entry under Settings > Apps gives no size"
in_install_prefix "$installed_win\\glyphsmith-cli.exe" list "$firmware" | tr -d '\r' \
  | cmp -s - "$scratch/list-linux.txt" || fail "the installed command line lists otherwise"
[ -e "$profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Glyphsmith.lnk" ] || fail "no Start menu entry"
in_install_prefix reg query "$uninstall_keys\\Glyphsmith" /v QuietUninstallString | grep -q 'uninstall.exe" /S' \
  || fail "no entry under Settings > Apps"
# The user's data folder is %APPDATA%\Velmor\Glyphsmith: a names file there is read.
appdata=$profile/AppData/Roaming
mkdir -p "$appdata/Velmor/Glyphsmith"
cp "$work/démo/IconsHash.xml" "$appdata/Velmor/Glyphsmith/"
in_install_prefix "$installed_win\\glyphsmith-cli.exe" list "$firmware" | tr -d '\r' \
  | cmp -s - "$scratch/names-linux.txt" || fail "the names file in %APPDATA%\\Velmor\\Glyphsmith is not read"
rm -r "$appdata/Velmor"
# The associations, per user: Windows merges these keys into HKEY_CLASSES_ROOT (Wine
# does not, so its own file manager would not use them).
default_value() { in_install_prefix reg query "$1" /ve | tr -d '\r' | sed -n 's/^ *(Default) *REG_SZ *//p'; }
# .imt opens in Glyphsmith; .vkp, which the flasher holds, stays the flasher's (the box of
# the page is unticked for it) and Glyphsmith is offered for it under Open with.
[ "$(default_value "$user_classes\\.imt")" = Glyphsmith.Project ] || fail ".imt does not open in Glyphsmith"
[ "$(default_value "$user_classes\\.vkp")" = Flasher.Patch ] || fail ".vkp was taken from the flasher"
in_install_prefix reg query "$user_classes\\.vkp\\OpenWithProgids" /v Glyphsmith.Patch > /dev/null \
  || fail "Glyphsmith is not offered for .vkp"
for class in Glyphsmith.Project Glyphsmith.Patch; do
  command=$(default_value "$user_classes\\$class\\shell\\open\\command")
  [ "$command" = "\"$installed_win\\glyphsmith.exe\" \"%1\"" ] || fail "$class opens with $command"
done
in_install_prefix "$installed_win\\uninstall.exe" /S
WINEPREFIX=$install_prefix "$glyphsmith_wineserver" --wait
snapshot > "$scratch/after.txt"
diff "$scratch/before.txt" "$scratch/after.txt" || fail "the uninstaller left the above behind"

phase "the window from the portable folder on Xvfb"
shots=$build/screenshots
mkdir -p "$shots"
# The window on the demo firmware, as Windows draws it (Wine's "windows" platform), started
# twice from the portable folder; each time, how long until its title names the firmware
# (the first start includes Wine's own). The second is taken off the X screen. The window
# is ended, not closed: what it keeps, it keeps as it goes.
# shellcheck disable=SC2016  # the script gets its values as arguments
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  set -euo pipefail
  run=$1 program=$2 firmware=$3 shot=$4 wineserver=$5
  shown() { xwininfo -root -tree | grep -q "\"Glyphsmith v[^\"]* - ${firmware##*\\}\""; }
  for round in 1 2; do
    start=$(date +%s%N)
    "$run" "$program" "$firmware" &
    until shown; do
      [ $(($(date +%s%N) - start)) -lt 120000000000 ] || { echo "the window did not appear"; exit 1; }
      sleep 0.05
    done
    echo "windows test: start $round, the window showing its firmware after $((($(date +%s%N) - start) / 1000000)) ms"
    if [ $round = 2 ]; then
      sleep 5
      xwd -root -silent | xwdtopnm 2> /dev/null | pnmtopng > "$shot"
    fi
    "$wineserver" -k
    wait
  done
' _ "$run" "$portable/glyphsmith.exe" "$firmware" "$shots/window.png" "$glyphsmith_wineserver" \
  || fail "no screenshot of the window"
echo "windows test: screenshot $shots/window.png"
# The portable folder kept its settings and cache inside itself, and nothing outside.
grep -q '^RecentFirmware=' "$portable/Glyphsmith.ini" || fail "the portable folder keeps no settings of its own"
outside_portable > "$scratch/outside-after.txt"
diff "$scratch/outside-before.txt" "$scratch/outside-after.txt" \
  || fail "the portable folder changed the above outside itself"

phase "done"
if [ ${#ctest_failures[@]} -gt 0 ]; then
  report_ctest
  printf '  %s\n' "${timings[@]}"
  exit 1
fi
echo "windows test: every test passed under Wine"
printf '  %s\n' "${timings[@]}"
