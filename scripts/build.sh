#!/usr/bin/env bash
# Configures and builds into build/ (or the folder given as $1) with the one set of flags
# of scripts/common.sh, which scripts/test.sh builds build/ with too. Further arguments go
# to CMake after them, so they can override them. Runs JOBS compilations at once, through
# ccache when it is installed.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=common.sh
. "$here/scripts/common.sh"
build=${1:-$here/build}
shift || true
glyphsmith_configure "$build" "$@"
cmake --build "$build" --parallel "$JOBS"
