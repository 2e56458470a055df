#!/usr/bin/env bash
# Checks the sources: every C++ file laid out as .clang-format says, and the core free of
# what .clang-tidy looks for. Uses the compile commands of the build folder given as $1
# (default build/), which must have been configured.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
cd "$here"

git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

# The layers (CONTRIBUTING.md): glyphsmith_formats includes nothing of the editing state or
# its commands, and the engine nothing of the window toolkit. The build catches a call
# against the layers; this catches the include that would start one.
layers=$(git grep -nE '^#include "[^"]*(editing|commands)/' -- src/core/base src/core/firmware src/core/codec \
  src/core/formats || true)
toolkit=$(git grep -nE '^#include <Qt(Gui|Widgets)\b' -- src/core || true)
if [ -n "$layers$toolkit" ]; then
  [ -n "$layers" ] && printf 'glyphsmith_formats includes the editing layer:\n%s\n' "$layers" >&2
  [ -n "$toolkit" ] && printf 'the engine includes the window toolkit:\n%s\n' "$toolkit" >&2
  exit 1
fi
git ls-files 'src/core/*.cpp' | xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet 2> /dev/null
