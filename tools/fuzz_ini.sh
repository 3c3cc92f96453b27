#!/usr/bin/env bash
# Fuzzes the settings file (Ini::load and Ini::save round trips) with libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer, outside the main build. Run by hand, not by
# CI.
#   tools/fuzz_ini.sh [RUNS]     (default 1000000)
# Seeds are the settings fixtures of the unit tests. Crashers land in the work folder.
set -euo pipefail
RUNS=${1:-1000000}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
WORK=${FUZZ_WORK:-$ROOT/build-fuzz-ini}
CXX=${CXX_FUZZ:-clang++-14}

if ! command -v "$CXX" >/dev/null || ! "$CXX" -print-file-name=libclang_rt.fuzzer-x86_64.a | grep -q /; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get install -y -qq --no-install-recommends clang-14 libclang-rt-14-dev >&2
fi

mkdir -p "$WORK/corpus" "$WORK/seeds" "$WORK/crashes" "$WORK/tmp"
# Each run writes and reads its file twice: on tmpfs that costs microseconds.
FUZZ_TMP=$WORK/tmp; [ -d /dev/shm ] && [ -w /dev/shm ] && FUZZ_TMP=/dev/shm

echo "fuzz_ini: building" >&2
"$CXX" -std=c++20 -g -O1 -I"$ROOT/src" -fsanitize=fuzzer,address,undefined \
  -fno-sanitize-recover=undefined "$ROOT/tools/fuzz_ini/fuzz_ini.cpp" "$ROOT/src/settings/ini.cpp" \
  -o "$WORK/fuzz_ini"
cp "$ROOT"/tests/unit/settings/fixtures/*.ini "$WORK/seeds/"
printf '\xEF\xBB\xBF[features]\r\npreset=pure\r\n' > "$WORK/seeds/byte-order-mark.ini"

echo "fuzz_ini: $RUNS runs" >&2
cd "$WORK"
FUZZ_TMP="$FUZZ_TMP" ./fuzz_ini -runs="$RUNS" -max_len=4096 -rss_limit_mb=2048 \
  -artifact_prefix="$WORK/crashes/" -print_final_stats=1 corpus seeds 2>&1 | tee "$WORK/fuzz.log" | \
  grep -E "^#[0-9]+ +(INITED|DONE)|stat::|ERROR|SUMMARY" || true
rm -f "$FUZZ_TMP"/fuzz-ini-*.ini "$FUZZ_TMP"/.fuzz-ini-*.tmp-*
if ls "$WORK"/crashes/* >/dev/null 2>&1; then
  echo "fuzz_ini: findings in $WORK/crashes" >&2
  exit 1
fi
echo "fuzz_ini: nothing found" >&2
