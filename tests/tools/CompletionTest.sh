#!/usr/bin/env bash
# CompletionTest.sh TOOL COMPLETION: the bash completion offers the commands,
# every option that each command's --help lists, and .png files after -o.
set -euo pipefail
tool=$1
source "$2"
source "$(dirname "$0")/HelpOptions.sh"

complete -p kyrut-image | grep -q -- "-F _kyrut_image" || { echo "not registered"; exit 1; }

# completions WORD...: what the completion offers for the last word.
completions() {
    COMP_WORDS=(kyrut-image "$@")
    COMP_CWORD=$#
    COMPREPLY=()
    _kyrut_image
    printf '%s\n' "${COMPREPLY[@]}"
}

status=0
expect() {  # expect WHAT OFFERED WANTED...
    local what=$1 offered=$2
    shift 2
    for wanted in "$@"; do
        grep -qxF -- "$wanted" <<<"$offered" || { echo "$what: $wanted not offered"; status=1; }
    done
}
expect "commands" "$(completions "")" find info sheet --help --version
expect "commands starting with i" "$(completions i)" info
for command in find info sheet; do
    expect "$command options" "$(completions "$command" -)" $(help_options "$tool" "$command")
done
expect "folders" "$(completions info --folder icons/)" icons/large icons/normal icons/small

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
touch "$folder/sheet.png" "$folder/notes.txt"
offered=$(completions sheet -o "$folder/")
expect "sheet files" "$offered" "$folder/sheet.png"
if grep -q notes.txt <<<"$offered"; then echo "-o offers a file that is not .png"; status=1; fi
exit $status
