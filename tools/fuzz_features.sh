#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fuzzes the reading of the game program's feature list (parse_feature_list, then the search
# index and the preset rules over what it gives) with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer. Run by hand, not by CI.
#   tools/fuzz_features.sh [RUNS]     (default 1000000)
# Builds the fuzz target from the real core in a build of its own (QUORVEX_FUZZ, clang), the
# same one tools/fuzz_zip.sh uses.
# Seeds are the stand-in's list and small hand-made lists; crashers land in the work folder:
# copy them to tests/unit/features/fixtures/ so the unit tests replay them.
set -euo pipefail
RUNS=${1:-1000000}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
WORK=${FUZZ_WORK:-$ROOT/build-fuzz}
. "$ROOT/tools/fuzz_build.sh"
fuzz_build fuzz_features "$WORK" fuzz_features game_stand_in

CORPUS=$WORK/features-corpus SEEDS=$WORK/features-seeds CRASHES=$WORK/features-crashes
mkdir -p "$CORPUS" "$SEEDS" "$CRASHES"
cp "$ROOT"/tests/unit/features/fixtures/*.txt "$SEEDS/" 2>/dev/null || true
"$WORK/build/bin/quorvex_app" --list-features > "$SEEDS/stand-in.txt"

fuzz_run fuzz_features "$WORK" "$CORPUS" "$SEEDS" "$CRASHES" "$RUNS" \
  -max_len=8192 -malloc_limit_mb=512
