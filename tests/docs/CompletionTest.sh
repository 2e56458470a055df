#!/usr/bin/env bash
# The bash completion of glyphsmith-cli, called as bash calls it on a Tab, in a folder of
# files of every kind.
#   CompletionTest.sh COMPLETION_SCRIPT
set -u
# shellcheck source=/dev/null
source /usr/share/bash-completion/bash_completion
# shellcheck source=/dev/null
source "$1"
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder" || exit 1
touch phone_MAIN.raw phone.MBN dump.bin icon.png work.imt old.vkp names.xml notes.txt
mkdir pictures

failed=0
# expect WANTED WORD...: the words as bash splits them, the last one being completed.
expect() {
  local wanted=$1
  shift
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  # The line as typed: no spaces around a "=" that bash broke a word at.
  COMP_LINE=$(printf '%s ' "$@" | sed -e 's/ = /=/g' -e 's/ $//')
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _glyphsmith_cli glyphsmith-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort | tr '\n' ' ')
  if [ "$got" != "$wanted" ]; then
    echo "FAILED: '$*' completes to '$got', not '$wanted'"
    failed=1
  fi
}

expect "export export-all " glyphsmith-cli exp
expect "--help --version " glyphsmith-cli --
expect "--help --json --names " glyphsmith-cli list --
expect "dump.bin phone.MBN phone_MAIN.raw pictures " glyphsmith-cli info ""
expect "" glyphsmith-cli export phone_MAIN.raw ""
expect "icon.png pictures " glyphsmith-cli export phone_MAIN.raw "#3" ""
expect "pictures " glyphsmith-cli export-all phone_MAIN.raw ""
expect "names.xml pictures " glyphsmith-cli list phone_MAIN.raw --names ""
expect "names.xml pictures " glyphsmith-cli list phone_MAIN.raw --names=""
expect "old.vkp pictures " glyphsmith-cli patch phone_MAIN.raw ""
# The value of an option is no argument; a picture completes to nothing.
expect "" glyphsmith-cli patch phone_MAIN.raw --delete ""
expect "old.vkp pictures " glyphsmith-cli patch phone_MAIN.raw --delete "#1" --raw ""
expect "pictures work.imt " glyphsmith-cli patch phone_MAIN.raw --project ""
# PICTURE=FILE.png: bash breaks the word at "=" and replaces only the file part.
expect "icon.png " glyphsmith-cli patch phone_MAIN.raw --replace "#3" "=" "ic"
expect "" glyphsmith-cli frobnicate ""

[ $failed -eq 0 ] && echo "bash completion: every case completes as it should"
exit $failed
