#!/usr/bin/env bash
# The manual pages: clean for man, and glyphsmith(1) names every option and argument that
# the window's own --help lists (the command line's page is made from its command table).
#   ManualTest.sh DOCS_FOLDER GLYPHSMITH
set -u
docs=$1
window=$2
failed=0
for page in "$docs/glyphsmith.1" "$docs/glyphsmith-cli.1"; do
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    echo "FAILED: $page: $warnings"
    failed=1
  fi
done

help=$(QT_QPA_PLATFORM=offscreen "$window" --help)
shown=$(MANWIDTH=200 man -l "$docs/glyphsmith.1" 2>/dev/null)
options=$(printf '%s\n' "$help" | sed -n '/^Options:/,/^$/p' | grep -oE -- '--?[a-z][a-z-]*')
arguments=$(printf '%s\n' "$help" | sed -n 's/^Usage: [^ ]* \[options\] //p' | tr -d '[]')
for word in $options $arguments; do
  if ! grep -qF -- "$word" <<<"$shown"; then
    echo "FAILED: glyphsmith --help lists $word, the manual page does not"
    failed=1
  fi
done
[ -n "$options" ] || { echo "FAILED: no options read from glyphsmith --help"; failed=1; }

[ $failed -eq 0 ] && echo "manual pages: clean, and glyphsmith(1) covers glyphsmith --help"
exit $failed
