#!/usr/bin/env bash
# Copies the KYRUtImageUtilities installed under PREFIX to another folder, as
# a user moving an installed tree would, builds the example client there with
# make and pkg-config alone, and runs it on the sample graphics.
#
# Usage: examples/pkgconfig-client/run.sh PREFIX
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 PREFIX" >&2
    exit 2
fi
prefix=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
graphics=$(cd "$here/../graphics" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -a "$prefix" "$work/moved"
pcdir=$(dirname "$(find "$work/moved" -name KYRUtImageUtilities.pc -print -quit)")

if ! PKG_CONFIG_PATH="$pcdir" make -C "$work" -f "$here/Makefile" >"$work/build.log" 2>&1; then
    cat "$work/build.log" >&2
    echo "pkgconfig-client: cannot build against the tree moved from $prefix" >&2
    exit 1
fi
pc_prefix=$(PKG_CONFIG_PATH="$pcdir" pkg-config --variable=prefix KYRUtImageUtilities)
if [ "$(cd "$pc_prefix" && pwd)" != "$work/moved" ]; then
    echo "pkgconfig-client: the moved tree's .pc file names the prefix $pc_prefix" >&2
    exit 1
fi

# theme's home.png comes before app's.
XOBGraphicPath="$graphics/theme;$graphics/app" "$work/client" home
