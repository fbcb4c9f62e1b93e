#!/usr/bin/env bash
# Builds the client against the KYRUtImageUtilities installed under PREFIX, in
# a temporary folder, and runs it on the sample graphics.
#
# Usage: examples/client/run.sh PREFIX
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

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if ! { cmake -S "$here" -B "$work" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_PREFIX_PATH="$prefix" && cmake --build "$work"; } >"$work/build.log" 2>&1; then
    cat "$work/build.log" >&2
    echo "client: cannot build against $prefix" >&2
    exit 1
fi

# theme's home.png comes before app's.
XOBGraphicPath="$graphics/theme;$graphics/app" "$work/client" home
