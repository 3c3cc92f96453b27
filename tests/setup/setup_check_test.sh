#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The set-up's check of the Debian packages: one dpkg-query for the whole list, and an install
# of exactly the packages it does not report as installed. dpkg-query and apt-get are
# stand-ins on PATH; the stand-in install fails, which ends the set-up there.
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/bin"
# Every package is installed but cmake and xvfb; one more is known only as removed.
cat > "$WORK/bin/dpkg-query" <<'STUB'
#!/bin/bash
echo "dpkg-query $*" >> "$CALLS"
shift 2
for p in "$@"; do
  case "$p" in
    cmake|xvfb) echo "dpkg-query: no packages found matching $p" >&2 ;;
    make) echo "make deinstall ok config-files" ;;
    *) echo "$p install ok installed" ;;
  esac
done
exit 1
STUB
cat > "$WORK/bin/apt-get" <<'STUB'
#!/bin/bash
echo "apt-get $*" >> "$CALLS"
[ "$1" = install ] && exit 100
exit 0
STUB
cat > "$WORK/bin/sudo" <<'STUB'
#!/bin/bash
exec "$@"
STUB
chmod +x "$WORK/bin/"*

output=$(CALLS="$WORK/calls" PATH="$WORK/bin:$PATH" XDG_CACHE_HOME="$WORK/cache" "$ROOT/tools/setup.sh" 2>&1)
status=$?
fail() { echo "FAIL: $*"; echo "calls:"; cat "$WORK/calls"; echo "output:"; echo "$output"; echo "0 passed, 1 failed"; exit 1; }
[ "$status" -ne 0 ] || fail "the set-up went on after a failed install"
[ "$(grep -c '^dpkg-query' "$WORK/calls")" -eq 1 ] || fail "dpkg-query was not asked exactly once"
grep -q "^apt-get install -y -qq --no-install-recommends cmake make xvfb$" "$WORK/calls" ||
  fail "the install did not name exactly the missing packages"
echo "1 passed, 0 failed"
