#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The CPU a presented frame costs under software rendering, run by hand (not by CI): the
# launcher's Game page at 980 x 660 while the gamepad moves the focus up and down (every frame
# presented while the script plays), against the bare SDL + Dear ImGui window
# (build/bin/bare_window), which presents continuously for two seconds. Both are logged by the
# frame probe; CPU per frame is the process's CPU over a run of steady frames divided by their
# count. Taking turns ROUNDS times, it prints the medians and their ratio.
#   tools/bench_frame.sh [BUILD_DIR] [ROUNDS]   (defaults: build, 5)
set -euo pipefail
BUILD=${1:-build}
ROUNDS=${2:-5}
BIN="$PWD/$BUILD/bin"
for f in quorvex-launcher quorvex_app make_rom_set bare_window libframe_probe.so; do
  [ -e "$BIN/$f" ] || { echo "build first ($f is missing)" >&2; exit 1; }
done
source "$(dirname "$0")/measure_x_server.sh"
mkdir -p "$WORK/launcher"
cp "$BIN/quorvex-launcher" "$BIN/quorvex_app" "$WORK/launcher/"
"$BIN/make_rom_set" "$WORK/launcher/rom" >/dev/null

# CPU ms and wall ms per frame over frames FIRST..LAST of a probe log.
per_frame() {  # log first last
  awk -v a="$2" -v b="$3" 'NR == a { t0 = $1; c0 = $3 } NR == b { t1 = $1; c1 = $3 }
    END { if (!t1) { print "too few frames" > "/dev/stderr"; exit 1 }
          printf "%.2f %.2f\n", (c1 - c0) / 1e6 / (b - a), (t1 - t0) / 1e6 / (b - a) }' "$1"
}
SCRIPT=$(printf 'DU%.0s' $(seq 12))   # 24 moves, 8 frames each
: >"$WORK/launcher.txt"; : >"$WORK/bare.txt"
for ((r = 0; r < ROUNDS; r++)); do
  rm -f "$WORK/frames"
  DISPLAY=":$DISPLAY_NUM" SDL_VIDEO_DRIVER=x11 QUORVEX_HOME="$WORK/home" \
    FRAME_PROBE_LOG="$WORK/frames" LD_PRELOAD="$BIN/libframe_probe.so" \
    "$WORK/launcher/quorvex-launcher" --size 980x660 --press "$SCRIPT" --screenshot "$WORK/shot" \
    >/dev/null 2>&1
  per_frame "$WORK/frames" 40 190 >>"$WORK/launcher.txt"
  rm -f "$WORK/frames"
  DISPLAY=":$DISPLAY_NUM" SDL_VIDEO_DRIVER=x11 FRAME_PROBE_LOG="$WORK/frames" \
    LD_PRELOAD="$BIN/libframe_probe.so" "$BIN/bare_window" 980x660 >/dev/null 2>&1
  n=$(wc -l <"$WORK/frames")
  per_frame "$WORK/frames" 10 $((n - 2)) >>"$WORK/bare.txt"
done
printf 'presented frames at 980 x 660, %s rounds, load %s; CPU ms and wall ms per frame (medians)\n' \
  "$ROUNDS" "$(cut -d' ' -f1-3 /proc/loadavg)"
for who in launcher bare; do
  printf '  %-8s  CPU %6.2f ms  wall %6.2f ms\n' "$who" "$(median "$WORK/$who.txt" 1)" "$(median "$WORK/$who.txt" 2)"
done
awk -v l="$(median "$WORK/launcher.txt" 1)" -v b="$(median "$WORK/bare.txt" 1)" \
  'BEGIN { printf "  CPU per frame: launcher / bare window %.2f\n", l / b }'
