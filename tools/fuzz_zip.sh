#!/usr/bin/env bash
# Fuzzes the zip reader (open_zip + read_member) with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, outside the main build. Run by hand, not by CI.
#   tools/fuzz_zip.sh [RUNS]     (default 5000000)
# Seeds are small zips from the reference-set generator. Crashers land in the work folder;
# copy them to tests/unit/profile/fixtures/ so the unit tests replay them.
set -euo pipefail
RUNS=${1:-5000000}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
WORK=${FUZZ_WORK:-$ROOT/build-fuzz}
CXX=${CXX_FUZZ:-clang++-14}

if ! command -v "$CXX" >/dev/null || ! "$CXX" -print-file-name=libclang_rt.fuzzer-x86_64.a | grep -q /; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get install -y -qq --no-install-recommends clang-14 libclang-rt-14-dev zlib1g-dev >&2
fi

mkdir -p "$WORK/corpus" "$WORK/seeds" "$WORK/crashes" "$WORK/tmp"
# Each run writes its input to a file: on tmpfs that costs microseconds instead of milliseconds.
FUZZ_TMP=$WORK/tmp; [ -d /dev/shm ] && [ -w /dev/shm ] && FUZZ_TMP=/dev/shm
FLAGS=(-std=c++20 -g -O1 -I"$ROOT/src" -I"$ROOT/tools/rom_set_maker")

echo "fuzz_zip: building" >&2
"$CXX" "${FLAGS[@]}" -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  "$ROOT/tools/fuzz_zip/fuzz_zip.cpp" "$ROOT/src/profile/zip_reader.cpp" -lz -o "$WORK/fuzz_zip"
"$CXX" "${FLAGS[@]}" -O2 "$ROOT/tools/rom_set_maker/main.cpp" \
  "$ROOT/tools/rom_set_maker/rom_set_maker.cpp" "$ROOT/src/profile/program_cipher.cpp" \
  "$ROOT/src/profile/zip_reader.cpp" -lz -o "$WORK/make_rom_set"
"$WORK/make_rom_set" "$WORK/seeds" fuzz-seeds
# The head and tail of the real set too: the directory and a member's local header.
"$WORK/make_rom_set" "$WORK/tmp/ref"
head -c 4096 "$WORK/tmp/ref/quorvex.zip" > "$WORK/seeds/ref-head.zip"
tail -c 4096 "$WORK/tmp/ref/quorvex.zip" > "$WORK/seeds/ref-tail.zip"

echo "fuzz_zip: $RUNS runs" >&2
cd "$WORK"
FUZZ_TMP="$FUZZ_TMP" ./fuzz_zip -runs="$RUNS" -max_len=16384 -rss_limit_mb=2048 -malloc_limit_mb=512 \
  -artifact_prefix="$WORK/crashes/" -print_final_stats=1 corpus seeds 2>&1 | tee "$WORK/fuzz.log" | \
  grep -E "^#[0-9]+ +(INITED|DONE)|stat::|ERROR|SUMMARY" || true
if ls "$WORK"/crashes/* >/dev/null 2>&1; then
  echo "fuzz_zip: findings in $WORK/crashes" >&2
  exit 1
fi
echo "fuzz_zip: nothing found" >&2
