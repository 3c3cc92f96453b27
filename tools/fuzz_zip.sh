#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fuzzes the zip reader (open_zip + read_member) with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer. Run by hand, not by CI.
#   tools/fuzz_zip.sh [RUNS]     (default 5000000)
# Builds the fuzz target from the real core in a build of its own (QUORVEX_FUZZ, clang).
# Seeds are small zips from the reference-set generator; crashers land in the work folder:
# copy them to tests/unit/profile/fixtures/ so the unit tests replay them.
set -euo pipefail
RUNS=${1:-5000000}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
WORK=${FUZZ_WORK:-$ROOT/build-fuzz}
. "$ROOT/tools/fuzz_build.sh"
fuzz_build fuzz_zip "$WORK" fuzz_zip make_rom_set

mkdir -p "$WORK/corpus" "$WORK/seeds" "$WORK/crashes" "$WORK/tmp"
fuzz_tmp "$WORK"  # each run writes its input to a file
"$WORK/build/bin/make_rom_set" "$WORK/seeds" fuzz-seeds
# The head and tail of the real set too: the directory and a member's local header.
"$WORK/build/bin/make_rom_set" "$WORK/tmp/ref"
head -c 4096 "$WORK/tmp/ref/quorvex.zip" > "$WORK/seeds/ref-head.zip"
tail -c 4096 "$WORK/tmp/ref/quorvex.zip" > "$WORK/seeds/ref-tail.zip"

fuzz_run fuzz_zip "$WORK" "$WORK/corpus" "$WORK/seeds" "$WORK/crashes" "$RUNS" \
  -max_len=16384 -malloc_limit_mb=512
