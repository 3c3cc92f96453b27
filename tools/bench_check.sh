#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Benchmark of the ROM-set check, run by hand (not by CI). Generates the reference set in a
# temporary folder, warms the page cache, and prints from one run the median wall time of
#   - quorvex-launcher --check on the set,
#   - unzip -t on the same zip (the peer),
#   - a bare pass of fread + one raw inflate + crc32 per member (the floor, built here),
# with the ratios, and the peak memory of the check.
#   tools/bench_check.sh [BUILD_DIR] [RUNS]   (defaults: build, 21)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}
RUNS=${2:-21}
LAUNCHER=$BUILD/bin/quorvex-launcher
MAKER=$BUILD/bin/make_rom_set
for tool in "$LAUNCHER" "$MAKER"; do
  [ -x "$tool" ] || { echo "bench_check: $tool is missing; build first" >&2; exit 1; }
done
need=()
command -v unzip >/dev/null || need+=(unzip)
[ -x /usr/bin/time ] || need+=(time)
command -v cc >/dev/null || need+=(gcc)
if ((${#need[@]})); then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}" zlib1g-dev >&2
fi

TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
"$MAKER" "$TMP/set"
ZIP=$TMP/set/quorvex.zip

# The floor: what any reader of this zip must do at the least.
cat > "$TMP/floor.c" <<'C'
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>
static unsigned u16(const unsigned char* p) { return p[0] | p[1] << 8; }
static unsigned long u32(const unsigned char* p) { return u16(p) | (unsigned long)u16(p + 2) << 16; }
int main(int argc, char** argv) {
  FILE* f = fopen(argv[1], "rb");
  unsigned char end[22], lh[30];
  fseek(f, -22, SEEK_END); fread(end, 1, 22, f);           /* the set has no comment */
  unsigned long dsize = u32(end + 12), doff = u32(end + 16), n = u16(end + 10);
  unsigned char* dir = malloc(dsize);
  fseek(f, doff, SEEK_SET); fread(dir, 1, dsize, f);
  int bad = 0;
  for (unsigned long i = 0, p = 0; i < n; ++i) {
    const unsigned char* h = dir + p;
    unsigned long csize = u32(h + 20), size = u32(h + 24), off = u32(h + 42);
    fseek(f, off, SEEK_SET); fread(lh, 1, 30, f);
    fseek(f, off + 30 + u16(lh + 26) + u16(lh + 28), SEEK_SET);
    unsigned char* in = malloc(csize); unsigned char* out = malloc(size);
    fread(in, 1, csize, f);
    z_stream zs; memset(&zs, 0, sizeof zs); inflateInit2(&zs, -15);
    zs.next_in = in; zs.avail_in = csize; zs.next_out = out; zs.avail_out = size;
    bad |= inflate(&zs, Z_FINISH) != Z_STREAM_END; inflateEnd(&zs);
    bad |= crc32(crc32(0, 0, 0), out, size) != u32(h + 16);
    free(in); free(out);
    p += 46 + u16(h + 28) + u16(h + 30) + u16(h + 32);
  }
  fclose(f);
  return bad;
}
C
cc -O2 -o "$TMP/floor" "$TMP/floor.c" -lz

"$LAUNCHER" --check "$ZIP" >/dev/null || { echo "bench_check: the check refused the set" >&2; exit 1; }
"$TMP/floor" "$ZIP" || { echo "bench_check: the floor pass failed" >&2; exit 1; }
cat "$ZIP" > /dev/null   # warm the page cache

median_ms() {  # command...
  local times=() t0 t1
  for ((i = 0; i < RUNS; i++)); do
    t0=$(date +%s%N); "$@" >/dev/null 2>&1; t1=$(date +%s%N)
    times+=($(( (t1 - t0) / 1000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.1f", a[int((NR+1)/2)]/1000}'
}

# Interleave the three so that a busy moment of the machine hits all of them alike.
check=() ; unzip_t=() ; floor=()
for ((round = 0; round < 3; round++)); do
  check+=($(median_ms "$LAUNCHER" --check "$ZIP"))
  unzip_t+=($(median_ms unzip -tqq "$ZIP"))
  floor+=($(median_ms "$TMP/floor" "$ZIP"))
done
mid() { printf '%s\n' "$@" | sort -n | sed -n 2p; }
C_MS=$(mid "${check[@]}"); U_MS=$(mid "${unzip_t[@]}"); F_MS=$(mid "${floor[@]}")
PEAK_KB=$(/usr/bin/time -f %M "$LAUNCHER" --check "$ZIP" 2>&1 >/dev/null | tail -n1)
FLOOR_KB=$(/usr/bin/time -f %M "$TMP/floor" "$ZIP" 2>&1 >/dev/null | tail -n1)

printf 'set: %s (%s bytes), %s runs x 3 rounds, median of round medians\n' \
  "$(basename "$ZIP")" "$(stat -c %s "$ZIP")" "$RUNS"
printf '  quorvex-launcher --check   %7.1f ms\n' "$C_MS"
printf '  unzip -t                   %7.1f ms\n' "$U_MS"
printf '  inflate + crc32 floor      %7.1f ms\n' "$F_MS"
awk -v c="$C_MS" -v u="$U_MS" -v f="$F_MS" 'BEGIN {
  printf "  check / unzip -t           %7.2f  (below 1.00 beats unzip)\n", c / u
  printf "  check / floor              %7.2f  (target at most 1.30)\n", c / f
  printf "  unzip -t / floor           %7.2f\n", u / f }'
printf '  peak memory of the check   %7.1f MiB (floor %.1f MiB)\n' \
  "$(awk -v k="$PEAK_KB" 'BEGIN {print k / 1024}')" "$(awk -v k="$FLOOR_KB" 'BEGIN {print k / 1024}')"
