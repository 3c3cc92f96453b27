#!/usr/bin/env bash
# Fuzzes the reading of the game program's feature list (parse_feature_list, then the search
# index and the preset rules over what it gives) with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer. Run by hand, not by CI.
#   tools/fuzz_features.sh [RUNS]     (default 1000000)
# Builds the fuzz target from the real core in a build of its own (QUORVEX_FUZZ, clang).
# Seeds are the stand-in's list and small hand-made lists; crashers land in the work folder:
# copy them to tests/unit/features/fixtures/ so the unit tests replay them.
set -euo pipefail
RUNS=${1:-1000000}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
WORK=${FUZZ_WORK:-$ROOT/build-fuzz-features}
. "$ROOT/tools/fuzz_build.sh"
fuzz_build fuzz_features "$WORK" fuzz_features game_stand_in

mkdir -p "$WORK/corpus" "$WORK/seeds" "$WORK/crashes"
cp "$ROOT"/tests/unit/features/fixtures/*.txt "$WORK/seeds/" 2>/dev/null || true
"$WORK/build/bin/quorvex_app" --list-features > "$WORK/seeds/stand-in.txt"

echo "fuzz_features: $RUNS runs" >&2
cd "$WORK"
"$WORK/build/bin/fuzz_features" -runs="$RUNS" -max_len=8192 -rss_limit_mb=2048 \
  -malloc_limit_mb=512 -artifact_prefix="$WORK/crashes/" -print_final_stats=1 corpus seeds 2>&1 | \
  tee "$WORK/fuzz.log" | grep -E "^#[0-9]+ +(INITED|DONE)|stat::|ERROR|SUMMARY" || true
if ls "$WORK"/crashes/* >/dev/null 2>&1; then
  echo "fuzz_features: findings in $WORK/crashes" >&2
  exit 1
fi
echo "fuzz_features: nothing found" >&2
