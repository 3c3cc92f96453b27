#!/usr/bin/env bash
# `make test` with a set-up that fails: make stops there, with the set-up's own message,
# before CMake runs (which would only complain of a missing dependency prefix).
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cat > "$WORK/failing-setup" <<'STUB'
#!/bin/sh
echo "setup: stand-in failure, nothing fetched" >&2
exit 3
STUB
chmod +x "$WORK/failing-setup"

# This test may itself run under make: the child must not join the parent's job server.
unset MAKEFLAGS MFLAGS MAKELEVEL
output=$(make -C "$ROOT" --no-print-directory test SETUP="$WORK/failing-setup" BUILD="$WORK/build" 2>&1)
status=$?
echo "$output"
fail() { echo "FAIL: $*"; echo "0 passed, 1 failed"; exit 1; }
[ "$status" -ne 0 ] || fail "make test succeeded after a failing set-up"
grep -q "^setup: stand-in failure, nothing fetched$" <<<"$output" || fail "the set-up's message is missing"
! grep -q "CMake Error" <<<"$output" || fail "CMake ran after the set-up failed"
[ ! -e "$WORK/build" ] || fail "a build folder was made after the set-up failed"
echo "1 passed, 0 failed"
