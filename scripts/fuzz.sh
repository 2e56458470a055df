#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs each (or the TARGETs named) for SECONDS (default 60):
#   scripts/fuzz.sh [SECONDS] [TARGET...]     TARGET: firmware names project replace patch vkp
#                                            manifest port
# Corpora live in build-fuzz/corpus/<target>; crashes go to build-fuzz/findings/<target>/.
# The build runs JOBS compilations at once; the targets run one after another.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=common.sh
. "$here/scripts/common.sh"
seconds=${1:-60}
shift || true
targets=${*:-firmware names project replace patch vkp manifest port}
build="$here/build-fuzz"
"$here/scripts/setup.sh"

sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${glyphsmith_launcher[@]}" \
  -DCMAKE_CXX_FLAGS="$sanitize -fsanitize=fuzzer-no-link" -DCMAKE_EXE_LINKER_FLAGS="$sanitize" \
  -DGLYPHSMITH_BUILD_FUZZ=ON -DGLYPHSMITH_BUILD_TESTS=OFF -DGLYPHSMITH_BUILD_GUI=OFF -DGLYPHSMITH_BUILD_BENCH=OFF > /dev/null
cmake --build "$build" --parallel "$JOBS" --target fuzz_firmware fuzz_names fuzz_project fuzz_replace fuzz_patch fuzz_vkp \
  fuzz_manifest fuzz_port glyphsmith_fuzz_seeds

corpus="$build/corpus"
# The seeds are written (again) into every corpus; what the fuzzers added stays.
"$build/bin/glyphsmith_fuzz_seeds" "$corpus" "$here/tests/data/pngsuite"
for target in firmware names project replace patch vkp manifest port; do
  for input in "$here"/tests/data/regress/"$target"/*; do
    case "$input" in *.expected) ;; *) cp "$input" "$corpus/$target/" 2>/dev/null || true ;; esac
  done
done

export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for target in $targets; do
  mkdir -p "$build/findings/$target"
  echo "== fuzz_$target for ${seconds}s"
  if ! "$build/bin/fuzz_$target" "$corpus/$target" -max_total_time="$seconds" -max_len=400000 -timeout=20 \
      -rss_limit_mb=4096 -artifact_prefix="$build/findings/$target/" -print_final_stats=1 2>"$build/fuzz_$target.log"; then
    echo "fuzz_$target found a problem: see $build/findings/$target and $build/fuzz_$target.log"
    status=1
  fi
  grep -E "stat::number_of_executed_units|cov:" "$build/fuzz_$target.log" | tail -n 2 || true
done
exit $status
