#!/usr/bin/env bash
# Configures and builds into build/ (or the folder given as $1). Further arguments go to
# CMake after the defaults, so they can override them: scripts/test.sh builds without
# debug information, and this script puts it back. Compilations go through ccache when it
# is installed (precompiled headers too).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
shift || true
launcher=()
if command -v ccache > /dev/null; then
  # Paths relative to the sources, so that build folders share what they compile alike.
  launcher=("-DCMAKE_CXX_COMPILER_LAUNCHER=env;CCACHE_BASEDIR=$here;CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;ccache")
fi
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g -DNDEBUG" "${launcher[@]}" "$@" > /dev/null
cmake --build "$build" --parallel "$(nproc)"
