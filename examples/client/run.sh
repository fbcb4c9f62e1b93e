#!/usr/bin/env bash
# Builds the client against the KYRUtImageUtilities installed under PREFIX, in
# a temporary folder, as C++ STANDARD (17 unless given), with every installed
# header compiled on its own and any warning an error, and runs it on the
# sample graphics.
#
# Usage: examples/client/run.sh PREFIX [STANDARD]
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 PREFIX [STANDARD]" >&2
    exit 2
fi
prefix=$(cd "$1" && pwd)
standard=${2:-17}
here=$(cd "$(dirname "$0")" && pwd)
graphics=$(cd "$here/../graphics" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
if ! { cmake -S "$here" -B "$work" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_STANDARD="$standard" \
        -DCMAKE_CXX_FLAGS="-Wall -Wextra -Wpedantic -Werror" -DCLIENT_CHECK_HEADERS=ON &&
        cmake --build "$work"; } >"$work/build.log" 2>&1; then
    cat "$work/build.log" >&2
    echo "client: cannot build against $prefix as C++$standard" >&2
    exit 1
fi

# theme's home.png comes before app's.
XOBGraphicPath="$graphics/theme;$graphics/app" "$work/client" home
