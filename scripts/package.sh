#!/usr/bin/env bash
# Builds the Debian package glyphsmith_VERSION_ARCH.deb with CPack (in build-package/),
# checks it with lintian, installs it with dpkg into a scratch root and runs the installed
# glyphsmith-cli on the demo firmware; then copies the package into OUTDIR.
#   scripts/package.sh [OUTDIR]     (default: the project folder)
# Install it with: sudo apt install ./glyphsmith_*.deb
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$here}
# shellcheck source=common.sh
. "$here/scripts/common.sh"
build="$here/build-package"
"$here/scripts/setup.sh"

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DGLYPHSMITH_BUILD_TESTS=OFF -DGLYPHSMITH_BUILD_BENCH=OFF "${glyphsmith_launcher[@]}" > /dev/null
cmake --build "$build" --parallel "$JOBS"
rm -f "$build"/glyphsmith_*.deb
(cd "$build" && cpack -G DEB > /dev/null)
deb=$(ls "$build"/glyphsmith_*.deb)
echo "package: $deb"
dpkg-deb --field "$deb" Package Version Architecture Depends Recommends

# lintian: no errors and no warnings. The package has none to keep; one that appears is
# fixed, or suppressed here with its reason.
lintian --fail-on error,warning --tag-display-limit 0 "$deb"
echo "package: lintian clean"

# The package installed by dpkg into a scratch root, which holds no other package (the
# libraries it depends on are the system's); its command line on the demo firmware.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/root/var/lib/dpkg/info" "$scratch/root/var/lib/dpkg/updates"
touch "$scratch/root/var/lib/dpkg/status"
dpkg --root="$scratch/root" --force-depends --force-script-chrootless --install "$deb" > "$scratch/dpkg.log" 2>&1 \
  || { cat "$scratch/dpkg.log"; exit 1; }
dpkg --root="$scratch/root" --status glyphsmith | grep -q '^Status: install ok installed'
cli="$scratch/root/usr/bin/glyphsmith-cli"
"$cli" --version
"$cli" make-demo "$scratch/demo" > /dev/null
"$cli" info "$scratch/demo/demo_MAIN.raw" --names "$scratch/demo/IconsHash.xml"
"$cli" patch "$scratch/demo/demo_MAIN.raw" "$scratch/demo/edit.vkp" --delete '#0' --raw --log "$scratch/demo/edit.log"
grep -q 'Patch verified' "$scratch/demo/edit.log"
echo "package: the packaged glyphsmith-cli works on the demo firmware"

mkdir -p "$out"
if [ "$(cd "$out" && pwd)" != "$build" ]; then
  cp "$deb" "$out/"
  echo "package: $out/$(basename "$deb")"
fi
