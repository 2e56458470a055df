#!/usr/bin/env bash
# Installs the dependencies, builds and runs every test, checks the installation of that
# build (scripts/check-install.sh) and the sources' layout and lint (scripts/lint.sh); then
# builds the core and its tests once more
# under AddressSanitizer and UndefinedBehaviorSanitizer and runs them. Where this machine
# holds the libraries built for Windows (scripts/windows/build-deps.sh), it also runs the
# Windows tests under Wine (scripts/windows/test.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$here/scripts/setup.sh"

"$here/scripts/build.sh" "$here/build"
(cd "$here/build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs")
"$here/scripts/check-install.sh" "$here/build"
"$here/scripts/lint.sh" "$here/build"

sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
"$here/scripts/build.sh" "$here/build-sanitize" -DCMAKE_CXX_FLAGS="$sanitize" -DCMAKE_EXE_LINKER_FLAGS="$sanitize" \
  -DGLYPHSMITH_BUILD_GUI=OFF -DGLYPHSMITH_BUILD_BENCH=OFF
(cd "$here/build-sanitize" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j "$jobs")

# shellcheck source=windows/env.sh
. "$here/scripts/windows/env.sh"
if [ -e "$glyphsmith_prefix_done" ]; then
  "$here/scripts/windows/test.sh"
else
  echo "test: Windows tests not run (no libraries for Windows here); run scripts/windows/build-deps.sh once, then scripts/windows/test.sh"
fi
