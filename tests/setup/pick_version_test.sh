#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# tools/pick_version.sh against sample indexes: the pin while offered, else the newest of its
# series in Debian's version order, else a newer series when allowed, else a clear failure.
set -uo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
PICK="$ROOT/tools/pick_version.sh"
INDEXES="$ROOT/tests/setup/indexes"
failed=0 passed=0
ERR=$(mktemp)
trap 'rm -f "$ERR"' EXIT

# check INDEX EXPECTED_STATUS EXPECTED_STDOUT EXPECTED_STDERR -- ARGS...
check() {
  local index=$1 status=$2 out=$3 err=$4; shift 5
  local got_out got_err got_status
  got_out=$("$PICK" "$@" <"$index" 2>"$ERR") && got_status=0 || got_status=$?
  got_err=$(cat "$ERR")
  if [ "$got_status" = "$status" ] && [ "$got_out" = "$out" ] && [ "$got_err" = "$err" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    printf 'FAIL %s %s\n  status %s, expected %s\n  stdout [%s], expected [%s]\n  stderr [%s], expected [%s]\n' \
      "${index##*/}" "$*" "$got_status" "$status" "$got_out" "$out" "$got_err" "$err"
  fi
}

# The pin is still offered: taken silently.
check "$INDEXES/pin-offered.txt" 0 1.92.2b+ds-1 "" -- imgui 1.92.2b+ds-1 1.92.
# A point release replaced the pin: the newest 3.2.x by Debian's order (3.2.12 over 3.2.9),
# not the newer series beside it, nor another package's version.
check "$INDEXES/sdl-point-release.txt" 0 3.2.12+ds-1 \
  "setup: taking libsdl3 3.2.12+ds-1 instead of 3.2.10+ds-1, which the archive no longer offers" \
  -- libsdl3 3.2.10+ds-1 3.2. 3.
# The series is gone: the newest newer SDL 3, never an older preview.
check "$INDEXES/sdl-series-gone.txt" 0 3.4.18+ds-1 \
  "setup: taking libsdl3 3.4.18+ds-1 instead of 3.2.10+ds-1, which the archive no longer offers" \
  -- libsdl3 3.2.10+ds-1 3.2. 3.
# An epoch outranks a higher-looking upstream version.
check "$INDEXES/inter-epoch.txt" 0 1:4.2+ds-1 \
  "setup: taking fonts-inter-variable 1:4.2+ds-1 instead of 4.0+ds-1, which the archive no longer offers" \
  -- fonts-inter-variable 4.0+ds-1 4.
# Nothing fits: a failure that names what is wanted and what is offered.
check "$INDEXES/sdl-gone.txt" 1 "" \
  "setup: libsdl3 3.2.10+ds-1 is no longer in the archive, nor any other 3.2.x or a newer 3.x (offered: 3.1.6+ds-1)" \
  -- libsdl3 3.2.10+ds-1 3.2. 3.
check "$INDEXES/sdl-series-gone.txt" 1 "" \
  "setup: libsdl3 3.2.10+ds-1 is no longer in the archive, nor any other 3.2.x (offered: 3.1.6+ds-1 3.4.18+ds-1 3.4.2+ds-1)" \
  -- libsdl3 3.2.10+ds-1 3.2.
check /dev/null 1 "" \
  "setup: imgui 1.92.2b+ds-1 is no longer in the archive, nor any other 1.92.x (offered: nothing)" \
  -- imgui 1.92.2b+ds-1 1.92.

# A pin outside the series it is named with is a slip in the set-up, not a substitution.
check "$INDEXES/pin-offered.txt" 64 "" \
  "setup: imgui 1.93.0+ds-1 is not of the series 1.92. named with it" \
  -- imgui 1.93.0+ds-1 1.92.

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
