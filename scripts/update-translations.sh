#!/usr/bin/env bash
# Collects every translatable text (the literals passed to Tr) from the sources into
# locale/default.pot, and merges it into each language's default.po, keeping what the
# translators wrote. The toolkit's own texts live in acnt.po and are kept by hand.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
find src -name '*.cpp' -o -name '*.h' | sort > /tmp/glyphsmith-sources.txt
# The system's own texts break lines with CR; gettext warns about every one of them.
xgettext --language=C++ --from-code=UTF-8 --keyword=Tr --keyword=TrNoop --no-wrap --sort-by-file \
  --package-name=Glyphsmith --package-version=2.04 --files-from=/tmp/glyphsmith-sources.txt \
  --output=locale/default.pot 2>&1 | grep -v 'escape sequence' >&2 || true
shopt -s nullglob
for po in locale/*/LC_MESSAGES/default.po; do
  msgmerge --quiet --update --backup=none --no-wrap "$po" locale/default.pot
done
