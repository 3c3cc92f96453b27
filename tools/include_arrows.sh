#!/bin/sh
# SPDX-License-Identifier: MIT
# The include arrows between the subsystems' folders under src/: every "from -> to" with the
# number of #include lines behind it, then the pairs of folders that include each other (an
# arrow that runs back up). main.cpp and app.cpp are where the pages are put together, so
# their arrows are listed apart and left out of the pairs.
# Usage: tools/include_arrows.sh [source folder, default src]
set -eu
src=${1:-src}
root='^shell/(main|app)[.]cpp$'
arrows=$(cd "$src" && grep -rEo '^#include "[a-z_]+/' --include='*.h' --include='*.cpp' . |
    sed -E 's|^\./||; s|:#include "| |; s|/$||' |
    awk '{ split($1, p, "/"); if (p[1] != $2) print p[1], $2, $1 }')

echo "arrows (from -> to: include lines)"
echo "$arrows" | awk -v r="$root" '$3 !~ r' | awk '{ print $1 " -> " $2 }' | sort | uniq -c |
    awk '{ printf "  %s %s %s: %d\n", $2, $3, $4, $1 }'
echo "arrows from the composition root (main.cpp, app.cpp)"
echo "$arrows" | awk -v r="$root" '$3 ~ r' | awk '{ print $1 " -> " $2 }' | sort | uniq -c |
    awk '{ printf "  %s %s %s: %d\n", $2, $3, $4, $1 }'
echo "folders that include each other"
pairs=$(echo "$arrows" | awk -v r="$root" '$3 !~ r' | awk '{ print $1, $2 }' | sort -u)
echo "$pairs" | while read -r from to; do
    if [ "$from" \< "$to" ] && echo "$pairs" | grep -qx "$to $from"; then
        echo "  $from <-> $to:"
        echo "$arrows" | awk -v r="$root" '$3 !~ r' |
            awk -v a="$from" -v b="$to" '($1 == a && $2 == b) || ($1 == b && $2 == a) { print "    " $3 " -> " $2 }' |
            sort | uniq
    fi
done
