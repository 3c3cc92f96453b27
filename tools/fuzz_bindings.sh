#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fuzzes the bindings' reading of settings.ini (load_bindings through the settings reader, and
# the table written back and read again) with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer. Run by hand, not by CI.
#   tools/fuzz_bindings.sh [RUNS]     (default 1000000)
# Builds the fuzz target in the same build of its own as the other fuzz scripts (QUORVEX_FUZZ,
# clang). Seeds are the settings fixtures of the unit tests and a few binding sections;
# crashers land in the work folder.
set -euo pipefail
RUNS=${1:-1000000}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
WORK=${FUZZ_WORK:-$ROOT/build-fuzz}
. "$ROOT/tools/fuzz_build.sh"
fuzz_build fuzz_bindings "$WORK" fuzz_bindings

CORPUS=$WORK/bindings-corpus SEEDS=$WORK/bindings-seeds CRASHES=$WORK/bindings-crashes
mkdir -p "$CORPUS" "$SEEDS" "$CRASHES"
cp "$ROOT"/tests/unit/settings/fixtures/*.ini "$SEEDS/"
printf '[ keyboard1 ]\nup=W\nlp = Left Ctrl\n[gamepad1]\nhk=righttrigger\nlp=leftx\n' > "$SEEDS/spaced.ini"
printf '\xEF\xBB\xBF[keyboard2]\r\nstart=Keypad 1\r\ncoin=none\r\n[gamepad2]\r\nup=dpup\r\n' > "$SEEDS/crlf.ini"

fuzz_run fuzz_bindings "$WORK" "$CORPUS" "$SEEDS" "$CRASHES" "$RUNS" -max_len=4096
