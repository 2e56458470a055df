#!/usr/bin/env bash
# Screenshots of the desktop program on the demo firmware, taken under Xvfb: normal and
# expert mode, after a deletion and a replacement, at the window's default size and at
# its minimum size; the review of a folder of pictures and the window after replacing from
# it (pack-*.png); every skin (skin-*.png) and every language (language-*.png, with the
# about and wait windows and the review); the first start on a 1024 x 600 screen in every
# language, with the review, the Theme window and a patch made (small-*.png). Writes PNG
# files into OUTDIR (default: screenshots/).
#   scripts/screenshot.sh [OUTDIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$here/screenshots}
"$here/scripts/setup.sh"
"$here/scripts/build.sh" "$here/build"
bin="$here/build/bin"
if [ ! -x "$bin/glyphsmith-screenshots" ]; then
  echo "screenshot: $bin/glyphsmith-screenshots is missing (it is built with the tests)" >&2
  exit 1
fi
demo=$(mktemp -d)
trap 'rm -rf "$demo"' EXIT
"$bin/glyphsmith-cli" make-demo "$demo" > /dev/null
mkdir -p "$out"
xvfb-run -a -s "-screen 0 1280x1024x24" "$bin/glyphsmith-screenshots" "$demo" "$out"
# The first start on a 1024 x 600 screen, in every language (small-*.png).
xvfb-run -a -s "-screen 0 1024x600x24" "$bin/glyphsmith-screenshots" "$demo" "$out" --small
