#!/usr/bin/env bash
# Collects every translatable text (the literals passed to Tr and TrNoop, and to TrN and
# TrNNoop with their plural forms) from the sources into locale/default.pot, and merges it
# into each language's default.po, keeping what the translators wrote. The toolkit's own
# texts live in acnt.po and are kept by hand, with locale/en/LC_MESSAGES/acnt.po listing
# them.
#
#   scripts/update-translations.sh           update the catalogues
#   scripts/update-translations.sh --check   change nothing; fail when a language lacks a
#                                            translation of a text the sources hold
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
check=false
[ "${1:-}" = "--check" ] && check=true

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
find src -name '*.cpp' -o -name '*.h' | sort > "$work/sources.txt"
# The program's version is the project version of CMakeLists.txt.
version=$(sed -n 's/^project(Glyphsmith VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
pot=locale/default.pot
$check && pot="$work/default.pot"
# The system's own texts break lines with CR; gettext warns about every one of them.
xgettext --language=C++ --from-code=UTF-8 --keyword=Tr --keyword=TrNoop --keyword=TrN:1,2 --keyword=TrNNoop:1,2 --no-wrap --sort-by-file \
  --package-name=Glyphsmith --package-version="$version" --files-from="$work/sources.txt" \
  --output="$pot" 2>&1 | grep -v 'escape sequence' >&2 || true

shopt -s nullglob
if ! $check; then
  for po in locale/*/LC_MESSAGES/default.po; do
    msgmerge --quiet --update --backup=none --no-wrap "$po" "$pot"
  done
  exit 0
fi

failed=0
for po in locale/*/LC_MESSAGES/default.po; do
  msgcmp "$po" "$pot" || { echo "$po: texts of the sources are missing or untranslated" >&2; failed=1; }
done
for po in locale/*/LC_MESSAGES/acnt.po; do
  [ "$po" = locale/en/LC_MESSAGES/acnt.po ] && continue
  msgcmp "$po" locale/en/LC_MESSAGES/acnt.po || { echo "$po: toolkit texts are missing or untranslated" >&2; failed=1; }
done
exit $failed
