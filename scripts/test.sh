#!/usr/bin/env bash
# Installs the dependencies, builds and runs every test, checks the installation of that
# build (scripts/check-install.sh) and the sources' layout and lint (scripts/lint.sh); then
# builds the engine once more under AddressSanitizer and UndefinedBehaviorSanitizer and runs
# its tests. With --windows it also runs the Windows tests under Wine
# (scripts/windows/test.sh), which need the libraries built for Windows
# (scripts/windows/build-deps.sh, more than an hour once). At the end it prints each phase's
# time: wall clock, and the processor time (user + system) of everything the phase ran.
# JOBS (scripts/common.sh) sets how many compilations and tests run at once.
#   scripts/test.sh [--windows]
set -euo pipefail
windows=false
case "${1:-}" in
  --windows) windows=true ;;
  "") ;;
  *)
    echo "usage: scripts/test.sh [--windows]" >&2
    exit 2
    ;;
esac
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=common.sh
. "$here/scripts/common.sh"

phases=()
ticks=$(getconf CLK_TCK)
# The processor time of this shell's finished children, in hundredths of a second.
children_cpu() {
  local stat
  read -r -a stat < /proc/$$/stat
  echo $(((stat[15] + stat[16]) * 100 / ticks))
}
seconds() { printf '%d.%02d' $(($1 / 100)) $(($1 % 100)); }
# Runs a phase and notes its times.
phase() {
  local name=$1 start cpu
  shift
  start=$(date +%s%N)
  cpu=$(children_cpu)
  "$@"
  phases+=("$(printf '%-15s %9s s wall %9s s cpu' "$name" "$(seconds $((($(date +%s%N) - start) / 10000000)))" \
    "$(seconds $(($(children_cpu) - cpu)))")")
}
started=$(date +%s%N)
report() {
  echo "== times"
  printf '%s\n' "${phases[@]}"
  printf '%-15s %9s s wall %9s s cpu\n' total "$(seconds $((($(date +%s%N) - started) / 10000000)))" \
    "$(seconds "$(children_cpu)")"
}
trap report EXIT

phase setup "$here/scripts/setup.sh"

phase build "$here/scripts/build.sh" "$here/build"
phase test bash -c "cd '$here/build' && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $JOBS"
phase install "$here/scripts/check-install.sh" "$here/build"
phase lint "$here/scripts/lint.sh" "$here/build"

# The engine and the command line instrumented; the rest is compiled as above, and ccache
# gives it back.
phase sanitize-build "$here/scripts/build.sh" "$here/build-sanitize" -DGLYPHSMITH_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS= -DCMAKE_EXE_LINKER_FLAGS= -DGLYPHSMITH_BUILD_GUI=OFF -DGLYPHSMITH_BUILD_BENCH=OFF
phase sanitize-test bash -c "cd '$here/build-sanitize' && ASAN_OPTIONS=detect_leaks=1 \
  UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $JOBS"

if $windows; then
  phase windows "$here/scripts/windows/test.sh"
else
  echo "test: Windows tests not run; scripts/test.sh --windows runs them (scripts/windows/build-deps.sh builds their libraries once)"
fi
