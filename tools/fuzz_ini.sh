#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fuzzes the settings file (Ini::load and Ini::save round trips) with libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer. Run by hand, not by CI.
#   tools/fuzz_ini.sh [RUNS]     (default 1000000)
# Builds the fuzz target from the real core in a build of its own (QUORVEX_FUZZ, clang), the
# same one tools/fuzz_zip.sh uses. Seeds are the settings fixtures of the unit tests;
# crashers land in the work folder.
set -euo pipefail
RUNS=${1:-1000000}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
WORK=${FUZZ_WORK:-$ROOT/build-fuzz}
. "$ROOT/tools/fuzz_build.sh"
fuzz_build fuzz_ini "$WORK" fuzz_ini

CORPUS=$WORK/ini-corpus SEEDS=$WORK/ini-seeds CRASHES=$WORK/ini-crashes
mkdir -p "$CORPUS" "$SEEDS" "$CRASHES" "$WORK/tmp"
fuzz_tmp "$WORK"  # each run writes and saves its file
cp "$ROOT"/tests/unit/settings/fixtures/*.ini "$SEEDS/"
printf '\xEF\xBB\xBF[features]\r\npreset=pure\r\n' > "$SEEDS/byte-order-mark.ini"

status=0
fuzz_run fuzz_ini "$WORK" "$CORPUS" "$SEEDS" "$CRASHES" "$RUNS" -max_len=4096 || status=$?
rm -f "$FUZZ_TMP"/fuzz-ini-*.ini "$FUZZ_TMP"/.fuzz-ini-*.tmp-*
exit $status
