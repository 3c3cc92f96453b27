#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Benchmark of the ROM-set check, run by hand (not by CI). Generates the reference set in a
# temporary folder, warms the page cache, and measures on the same zip, in interleaved rounds:
#   - quorvex-launcher --check,
#   - 7z t and unzip -t (the peers),
#   - a streaming pass of inflate + crc32 through a 64 KiB window (the floor, built here).
# CPU (user + system) and wall time come from /usr/bin/time over a batch of RUNS starts per
# round; each figure is the median of the rounds, per start. Peak memory is /usr/bin/time's
# maximum resident size of a single start. Ratios are against the peers of the same run.
#   tools/bench_check.sh [BUILD_DIR] [RUNS] [ROUNDS]   (defaults: build, 20, 5)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}
RUNS=${2:-20}
ROUNDS=${3:-5}
LAUNCHER=$BUILD/bin/quorvex-launcher
MAKER=$BUILD/bin/make_rom_set
for tool in "$LAUNCHER" "$MAKER"; do
  [ -x "$tool" ] || { echo "bench_check: $tool is missing; build first" >&2; exit 1; }
done
need=()
command -v 7z >/dev/null || need+=(p7zip-full)
command -v unzip >/dev/null || need+=(unzip)
[ -x /usr/bin/time ] || need+=(time)
command -v cc >/dev/null || need+=(gcc)
if ((${#need[@]})); then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}" zlib1g-dev >&2
fi

TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
"$MAKER" "$TMP/set" >/dev/null
ZIP=$TMP/set/quorvex.zip

# The floor: what any streaming reader of this zip must do at the least.
cat > "$TMP/floor.c" <<'C'
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>
static unsigned u16(const unsigned char* p) { return p[0] | p[1] << 8; }
static unsigned long u32(const unsigned char* p) { return u16(p) | (unsigned long)u16(p + 2) << 16; }
enum { W = 65536 };
static unsigned char in[W], out[W];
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
    unsigned long csize = u32(h + 20), off = u32(h + 42), crc = crc32(0, 0, 0);
    fseek(f, off, SEEK_SET); fread(lh, 1, 30, f);
    fseek(f, off + 30 + u16(lh + 26) + u16(lh + 28), SEEK_SET);
    z_stream zs; memset(&zs, 0, sizeof zs); inflateInit2(&zs, -15);
    int r = Z_OK;
    while (r == Z_OK) {
      if (zs.avail_in == 0 && csize) {
        unsigned k = csize < W ? csize : W;
        fread(in, 1, k, f); csize -= k; zs.next_in = in; zs.avail_in = k;
      }
      zs.next_out = out; zs.avail_out = W;
      r = inflate(&zs, Z_NO_FLUSH);
      crc = crc32(crc, out, W - zs.avail_out);
    }
    bad |= r != Z_STREAM_END || crc != u32(h + 16);
    inflateEnd(&zs);
    p += 46 + u16(h + 28) + u16(h + 30) + u16(h + 32);
  }
  fclose(f);
  return bad;
}
C
cc -O2 -o "$TMP/floor" "$TMP/floor.c" -lz

"$LAUNCHER" --check "$ZIP" >/dev/null || { echo "bench_check: the check refused the set" >&2; exit 1; }
"$TMP/floor" "$ZIP" || { echo "bench_check: the floor pass failed" >&2; exit 1; }
7z t "$ZIP" >/dev/null || { echo "bench_check: 7z t failed" >&2; exit 1; }
cat "$ZIP" > /dev/null   # warm the page cache

names=(check 7z unzip floor)
run_one() {  # name
  case $1 in
    check) "$LAUNCHER" --check "$ZIP" ;;
    7z) 7z t "$ZIP" ;;
    unzip) unzip -tqq "$ZIP" ;;
    floor) "$TMP/floor" "$ZIP" ;;
  esac >/dev/null 2>&1
}
export -f run_one
export LAUNCHER ZIP TMP

# One batch: "wall_ms cpu_ms" per start.
batch() {  # name
  /usr/bin/time -f '%e %U %S' bash -c "for ((i = 0; i < $RUNS; i++)); do run_one $1; done" 2>&1 |
    tail -n1 | awk -v n="$RUNS" '{ printf "%.2f %.2f\n", $1 * 1000 / n, ($2 + $3) * 1000 / n }'
}
for name in "${names[@]}"; do : >"$TMP/$name.txt"; done
for ((round = 0; round < ROUNDS; round++)); do
  # A different order each round, so a busy moment does not always fall on the same one.
  for ((k = 0; k < ${#names[@]}; k++)); do
    name=${names[$(( (k + round) % ${#names[@]} ))]}
    batch "$name" >>"$TMP/$name.txt"
  done
done
median() {  # file column
  sort -n -k"$2","$2" "$1" | awk -v c="$2" '{ a[NR] = $c } END { print a[int((NR + 1) / 2)] }'
}
peak_mib() {  # name: the median of five single starts' maximum resident size
  local cmd
  case $1 in
    check) cmd=("$LAUNCHER" --check "$ZIP") ;; 7z) cmd=(7z t "$ZIP") ;;
    unzip) cmd=(unzip -tqq "$ZIP") ;; floor) cmd=("$TMP/floor" "$ZIP") ;;
  esac
  for _ in 1 2 3 4 5; do
    /usr/bin/time -o "$TMP/peak" -f '%M' "${cmd[@]}" >/dev/null 2>&1
    tail -n1 "$TMP/peak"
  done | sort -n | sed -n 3p | awk '{ printf "%.1f", $1 / 1024 }'
}

printf 'set: %s (%s bytes); %s rounds of %s starts each; load %s\n' "$(basename "$ZIP")" \
  "$(stat -c %s "$ZIP")" "$ROUNDS" "$RUNS" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf '  %-28s %9s %9s %9s\n' "per start (median of rounds)" "CPU ms" "wall ms" "peak MiB"
declare -A cpu
for name in "${names[@]}"; do
  cpu[$name]=$(median "$TMP/$name.txt" 2)
  case $name in
    check) label="quorvex-launcher --check" ;; 7z) label="7z t" ;; unzip) label="unzip -t" ;;
    floor) label="streaming inflate + crc32" ;;
  esac
  printf '  %-28s %9.1f %9.1f %9s\n' "$label" "${cpu[$name]}" "$(median "$TMP/$name.txt" 1)" \
    "$(peak_mib "$name")"
done
awk -v c="${cpu[check]}" -v z="${cpu[7z]}" -v u="${cpu[unzip]}" -v f="${cpu[floor]}" 'BEGIN {
  printf "  CPU: check / 7z t %.2f (at most 0.80), check / unzip -t %.2f, check / floor %.2f, floor / 7z t %.2f\n",
    c / z, c / u, c / f, f / z }'
