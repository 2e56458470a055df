#!/usr/bin/env bash
# Cross-builds the Windows programs glyphsmith.exe and glyphsmith-cli.exe, and the test
# programs, into build-windows/ (or the folder given as $1) with the toolchain file
# cmake/mingw-w64-x86_64.cmake and the libraries scripts/windows/build-deps.sh made.
# ctest runs the test programs under Wine (scripts/windows/wine-run.sh). JOBS
# (scripts/common.sh) compilations run at once, through ccache when it is installed.
#   scripts/windows/build.sh [BUILDDIR [CMAKE OPTION...]]
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../common.sh
. "$here/scripts/common.sh"
# shellcheck source=env.sh
. "$here/scripts/windows/env.sh"
build=${1:-$here/build-windows}
shift || true
if [ ! -e "$glyphsmith_prefix_done" ]; then
  echo "build: the libraries for Windows are not built in $GLYPHSMITH_MINGW_PREFIX; run scripts/windows/build-deps.sh" >&2
  exit 1
fi

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" -DGLYPHSMITH_MINGW_PREFIX="$GLYPHSMITH_MINGW_PREFIX" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$here/scripts/windows/wine-run.sh" \
  -DBoost_USE_STATIC_LIBS=ON -DGLYPHSMITH_BUILD_BENCH=OFF "${glyphsmith_launcher[@]}" "$@" > /dev/null
cmake --build "$build" --parallel "$JOBS"
