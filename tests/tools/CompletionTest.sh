#!/usr/bin/env bash
# CompletionTest.sh TOOL COMPLETION: the bash completion offers the commands,
# every option that each command's --help lists, and .png files and folders
# after -o, as file names (escaped and with a "/" after a folder by bash).
set -euo pipefail
tool=$1
source "$2"
source "$(dirname "$0")/HelpOptions.sh"

complete -p kyrut-image | grep -q -- "-F _kyrut_image" || { echo "not registered"; exit 1; }

# compopt works only while bash itself completes: here it records what it is
# asked, in the file options, so that completions can tell.
compopt() { printf '%s\n' "$*" >"$options_file"; }
options_file=$(mktemp)

# completions WORD...: what the completion offers for the last word.
completions() {
    COMP_WORDS=(kyrut-image "$@")
    COMP_CWORD=$#
    COMPREPLY=()
    : >"$options_file"
    _kyrut_image
    printf '%s\n' "${COMPREPLY[@]}"
}
# file_names WHAT: the last completion had bash treat its words as file names.
file_names() {
    grep -qxF -- "-o filenames" "$options_file" || { echo "$1: not completed as file names"; status=1; }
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
trap 'rm -rf "$folder" "$options_file"' EXIT
mkdir "$folder/out dir"
touch "$folder/sheet.png" "$folder/my sheet.png" "$folder/notes.txt"
completions sheet -o "$folder/" >"$folder/offered"
offered=$(<"$folder/offered")
expect "sheet files" "$offered" "$folder/sheet.png" "$folder/my sheet.png" "$folder/out dir"
if grep -q notes.txt <<<"$offered"; then echo "-o offers a file that is not .png"; status=1; fi
file_names "sheet -o"
completions info --folder icons/normal "$folder/my" >"$folder/offered"
expect "info image" "$(<"$folder/offered")" "$folder/my sheet.png"
file_names "info NAME"
completions find - >/dev/null
if [ -s "$options_file" ]; then echo "options completed as file names"; status=1; fi
exit $status
