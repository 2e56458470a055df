#!/usr/bin/env bash
# Installs the dependencies, builds the benchmarks in Release into build-bench/ and runs
# every benchmark program there, one after another (the build runs JOBS compilations at
# once). Extra arguments go to each program, for example
#   scripts/bench.sh --benchmark_filter=FindNamesTable --benchmark_repetitions=3
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=common.sh
. "$here/scripts/common.sh"
build="$here/build-bench"
"$here/scripts/setup.sh"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${glyphsmith_launcher[@]}" \
  -DGLYPHSMITH_BUILD_BENCH=ON -DGLYPHSMITH_BUILD_TESTS=OFF -DGLYPHSMITH_BUILD_GUI=ON > /dev/null
cmake --build "$build" --parallel "$JOBS"

shopt -s nullglob
programs=("$build"/bin/glyphsmith_bench*)
if [ ${#programs[@]} -eq 0 ]; then
  echo "bench: no benchmark programs in $build/bin" >&2
  exit 1
fi
for program in "${programs[@]}"; do
  [ -x "$program" ] || continue
  echo "== $(basename "$program")"
  "$program" "$@"
done
