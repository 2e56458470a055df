#!/usr/bin/env bash
# Checks the sources: every C++ file laid out as .clang-format says, and the core free of
# what .clang-tidy looks for. Uses the compile commands of the build folder given as $1
# (default build/), which must have been configured.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
cd "$here"

git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
git ls-files 'src/core/*.cpp' | xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet 2> /dev/null
