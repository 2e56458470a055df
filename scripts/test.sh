#!/usr/bin/env bash
# Installs the dependencies, builds and runs every test, checks the installation of that
# build (scripts/check-install.sh) and the sources' layout and lint (scripts/lint.sh); then
# builds the core and its tests once more
# under AddressSanitizer and UndefinedBehaviorSanitizer and runs them.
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
