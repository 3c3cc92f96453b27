#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures how long a gamepad press made while the launcher rests takes to reach the screen:
# from the press (the script's `~`, which lets the launcher rest about a second and then
# presses the next input from a timer, printing the time) to the next frame presented (the
# frame probe's log, on the same clock). The d-pad moves the focus on the Game page, so each
# of those frames shows the press. Prints every press's time and the median and worst.
# Usage: tools/measure_latency.sh [BUILD_DIR] [PRESSES]
set -euo pipefail
BUILD=${1:-build}
PRESSES=${2:-14}
BIN="$PWD/$BUILD/bin"
[ -x "$BIN/quorvex-launcher" ] && [ -f "$BIN/libframe_probe.so" ] || { echo "build first" >&2; exit 1; }
source "$(dirname "$0")/measure_x_server.sh"

SCRIPT=""
for i in $(seq "$PRESSES"); do
  if [ $((i % 2)) -eq 1 ]; then SCRIPT+="~D"; else SCRIPT+="~U"; fi
done
DISPLAY=":$DISPLAY_NUM" SDL_VIDEO_DRIVER=x11 QUORVEX_HOME="$WORK/home" \
  FRAME_PROBE_LOG="$WORK/frames" LD_PRELOAD="$BIN/libframe_probe.so" \
  "$BIN/quorvex-launcher" --press "$SCRIPT" >"$WORK/presses" 2>"$WORK/errors" &
LAUNCHER=$!

for _ in $(seq $((PRESSES * 4 + 40))); do
  [ "$(grep -c '^pressed' "$WORK/presses" 2>/dev/null || true)" -ge "$PRESSES" ] && break
  sleep 0.5
done
sleep 0.5
[ "$(grep -c '^pressed' "$WORK/presses" || true)" -ge "$PRESSES" ] || { echo "the presses did not all happen" >&2; exit 1; }

awk 'NR == FNR { if ($1 == "pressed") press[++n] = $2; next }
     { frame[++m] = $1 }
     END {
       for (i = 1; i <= n; ++i) {
         for (j = 1; j <= m && frame[j] <= press[i]; ++j) {}
         if (j > m) { print "no frame after press " i > "/dev/stderr"; exit 1 }
         before = (j > 1) ? (press[i] - frame[j - 1]) / 1e6 : 0
         printf "press %2d: next frame after %6.1f ms (the previous frame was %6.1f ms before the press)\n", i, (frame[j] - press[i]) / 1e6, before
       }
     }' "$WORK/presses" "$WORK/frames" | tee "$WORK/latencies"
awk '{ print $6 }' "$WORK/latencies" | sort -n |
  awk -v median="$(median "$WORK/latencies" 6)" '{ v[NR] = $1 } END { printf "over %d presses at rest: median %.1f ms, worst %.1f ms\n", NR, median, v[NR] }'
