#!/usr/bin/env bash
# ManPageTest.sh TOOL MANPAGE: the manual page renders without a warning and
# names every option that each command's --help lists.
set -euo pipefail
tool=$1
page=$2
source "$(dirname "$0")/HelpOptions.sh"

if command -v groff >/dev/null; then
    warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
    [ -z "$warnings" ] || { echo "groff warns: $warnings"; exit 1; }
    rendered=$(groff -man -Tutf8 -P-cbou "$page")
elif command -v man >/dev/null; then
    rendered=$(MANWIDTH=80 man -l "$page" 2>/dev/null | col -b)
else
    echo "neither groff nor man is installed (scripts/test installs groff-base)"
    exit 1
fi

status=0
for section in NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT "EXIT STATUS" EXAMPLES; do
    grep -q "^$section" <<<"$rendered" || { echo "no $section section"; status=1; }
done
grep -q -- "--version" <<<"$rendered" || { echo "--version is not described"; status=1; }
grep -q "XOB_DEBUG" <<<"$rendered" || { echo "XOB_DEBUG is not described"; status=1; }
for command in find info sheet; do
    for option in $(help_options "$tool" "$command"); do
        # groff renders "-" as a hyphen, which may be U+2010 on a UTF-8 device.
        grep -q -- "$option" <<<"${rendered//‐/-}" ||
            { echo "$command's $option is not in the manual page"; status=1; }
    done
done
exit $status
