# Sourced by the scripts: what they share. Sets `here` (the project folder) if the
# script has not, and:
# - JOBS: how many compilations, tests, checks and fuzzers a script runs at once; the
#   processors there are unless set, so `JOBS=4 scripts/test.sh` shares a busy machine.
# - glyphsmith_launcher: the CMake options that compile through ccache when it is
#   installed, with paths relative to the sources, so that build folders and worktrees
#   share what they compile alike (precompiled headers too).
# - glyphsmith_configure FOLDER [CMAKE OPTION...]: configures build/ (or any folder built
#   like it) with the one set of flags the scripts give it; later options override them.
# shellcheck shell=bash disable=SC2034  # the variables are for the scripts that source this
here=${here:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}

JOBS=${JOBS:-$(nproc)}
if ! [[ $JOBS =~ ^[1-9][0-9]*$ ]]; then
  echo "JOBS must be a number of jobs, 1 or more: $JOBS" >&2
  exit 2
fi
export JOBS
# For the builds that cmake --build starts without being told (those of other projects).
export CMAKE_BUILD_PARALLEL_LEVEL=$JOBS

glyphsmith_launcher=()
if command -v ccache > /dev/null; then
  glyphsmith_launcher=("-DCMAKE_CXX_COMPILER_LAUNCHER=env;CCACHE_BASEDIR=$here;CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;ccache")
fi

# Optimised, without debug information: it would take a third of the compile time, and
# the sanitizer build (scripts/test.sh) then compiles the tests alike, so ccache gives
# them back. A debugger's build lives in a folder of its own:
#   scripts/build.sh build-debug -DCMAKE_BUILD_TYPE=Debug
glyphsmith_configure() {
  local folder=$1
  shift
  cmake -S "$here" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" "${glyphsmith_launcher[@]}" "$@" > /dev/null
}
