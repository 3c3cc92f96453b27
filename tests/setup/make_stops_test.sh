#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# `make test` with a set-up that fails: make stops there, with the set-up's own message,
# before CMake runs (which would only complain of a missing dependency prefix). And
# `make install` without PREFIX stops with its own message before the set-up runs at all.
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

cat > "$WORK/noting-setup" <<STUB
#!/bin/sh
touch "$WORK/setup-ran"
exit 3
STUB
chmod +x "$WORK/noting-setup"
output=$(make -C "$ROOT" --no-print-directory install SETUP="$WORK/noting-setup" BUILD="$WORK/build" 2>&1)
status=$?
echo "$output"
[ "$status" -ne 0 ] || fail "make install without PREFIX succeeded"
grep -q "^make install: name the folder, as in make install PREFIX=DIR$" <<<"$output" \
  || fail "make install did not ask for the folder"
[ ! -e "$WORK/setup-ran" ] || fail "make install ran the set-up before asking for the folder"
echo "2 passed, 0 failed"
