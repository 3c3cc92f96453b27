#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Benchmark of the launcher's own chooser on large folders, run by hand (not by CI). Opens the
# chooser with the gamepad on a folder of 12 (the peer), 10,000 and 100,000 zip files, taking
# turns ROUNDS times, and prints for each, as medians of the rounds:
#   - the longest gap between two presented frames from the opening press on (a frame that
#     waits for the listing shows here), and its ratio to the 12-file folder's, beside the
#     median gap of the same frames (on a loaded machine any frame may be held up now and then);
#   - the memory per entry: the launcher's peak resident size over the 12-file folder's, per
#     entry (/usr/bin/time).
# Frames are logged by tools/frame_probe; the screenshot run ends once the listing is done.
#   tools/bench_chooser.sh [BUILD_DIR] [ROUNDS]   (defaults: build, 3)
set -euo pipefail
BUILD=${1:-build}
ROUNDS=${2:-3}
BIN="$PWD/$BUILD/bin"
for f in quorvex-launcher make_rom_set libframe_probe.so; do
  [ -e "$BIN/$f" ] || { echo "build first ($f is missing)" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"; $SUDO apt-get install -y -qq time >&2; }
source "$(dirname "$0")/measure_x_server.sh"

SIZES=(12 10000 100000)
for n in "${SIZES[@]}"; do
  d="$WORK/f$n"
  "$BIN/make_rom_set" "$d" >/dev/null   # a usable set, so the launcher keeps it as chosen
  python3 - "$d" "$n" <<'PY'
import os, sys
d, n = sys.argv[1], int(sys.argv[2])
for i in range(n - 1):
    open(os.path.join(d, "set %06d.zip" % i), "w").close()
PY
done

# One run: "longest_gap_ms peak_kib median_gap_ms". The press that opens the chooser is the script's third, on frame
# 10 + 16 (scripts press on every eighth frame from the tenth); the moves after it keep every
# frame presented for 96 frames, longer than the largest listing takes (a batch a frame).
run_once() {  # size
  local n=$1 home="$WORK/home$1"
  mkdir -p "$home"
  printf '[launcher]\npreset_chosen=1\n\n[game]\nrom=%s\n' "$WORK/f$n/quorvex.zip" >"$home/launcher.ini"
  rm -f "$WORK/frames"
  DISPLAY=":$DISPLAY_NUM" SDL_VIDEO_DRIVER=x11 QUORVEX_HOME="$home" \
    FRAME_PROBE_LOG="$WORK/frames" LD_PRELOAD="$BIN/libframe_probe.so" \
    /usr/bin/time -o "$WORK/peak" -f '%M' \
    "$BIN/quorvex-launcher" --size 980x660 --press "RRADUDUDUDUDUDU" --screenshot "$WORK/shot" >/dev/null 2>&1
  awk '{ t[NR] = $1 }
    END { open = 27                   # the frame after the opening press
          for (i = open + 1; i <= open + 90 && i <= NR; ++i) print (t[i] - t[i - 1]) / 1e6 }' \
    "$WORK/frames" | sort -n >"$WORK/gaps"
  printf '%s %s %s\n' "$(tail -n1 "$WORK/gaps")" "$(tail -n1 "$WORK/peak")" "$(median "$WORK/gaps" 1)"
}

for n in "${SIZES[@]}"; do : >"$WORK/r$n"; done
for ((r = 0; r < ROUNDS; r++)); do
  for n in "${SIZES[@]}"; do run_once "$n" >>"$WORK/r$n"; done
done

printf 'chooser over %s rounds at load %s (980 x 660, software rendering)\n' "$ROUNDS" \
  "$(cut -d' ' -f1-3 /proc/loadavg)"
base_gap=$(median "$WORK/r12" 1)
base_peak=$(median "$WORK/r12" 2)
for n in "${SIZES[@]}"; do
  gap=$(median "$WORK/r$n" 1)
  peak=$(median "$WORK/r$n" 2)
  awk -v n="$n" -v gap="$gap" -v bg="$base_gap" -v mid="$(median "$WORK/r$n" 3)" -v peak="$peak" \
    -v bp="$base_peak" 'BEGIN {
    per = (n > 12) ? sprintf("%.0f bytes per entry", (peak - bp) * 1024 / (n - 12)) : "(the peer)"
    printf "  %6d files: longest frame gap %6.1f ms (%.2f x the 12 files'"'"'; median gap %5.1f ms), peak %6.1f MiB, %s\n",
      n, gap, gap / bg, mid, peak / 1024, per }'
done
