#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures how long a gamepad press made while the launcher rests takes to reach the screen:
# from the press (the script's `~`, which lets the launcher rest about a second and then
# presses the next input from a timer, printing the time) to the next frame presented (the
# frame probe's log, on the same clock). The d-pad moves the focus on the Game page, so each
# of those frames shows the press. Its peer, in the same X server right after it, is the bare
# SDL + Dear ImGui window (build/bin/bare_window --presses), which rests the same way and is
# pressed from a timer the same way (an event pushed into its queue). With `busy`,
# `stress-ng --cpu 1` runs beside both. Prints every press's time and, for both, the median
# and the worst.
# Usage: tools/measure_latency.sh [BUILD_DIR] [PRESSES] [busy]
set -euo pipefail
BUILD=${1:-build}
PRESSES=${2:-14}
BUSY=${3:-}
BIN="$PWD/$BUILD/bin"
for f in quorvex-launcher bare_window libframe_probe.so; do
  [ -e "$BIN/$f" ] || { echo "build first ($f is missing)" >&2; exit 1; }
done
source "$(dirname "$0")/measure_x_server.sh"
STRESS=
if [ "$BUSY" = busy ]; then
  stress-ng --cpu 1 --quiet >/dev/null 2>&1 &
  STRESS=$!
  trap 'kill "$STRESS" 2>/dev/null || true; if [ -n "$LAUNCHER" ]; then kill "$LAUNCHER" 2>/dev/null || true; fi; kill "$XVFB" 2>/dev/null || true; rm -rf "$WORK"' EXIT
fi

# Each press's time to the next frame, from a file of "pressed T" lines and a probe log.
latencies() {  # presses frames who
  awk -v who="$3" 'NR == FNR { if ($1 == "pressed") press[++n] = $2; next }
     { frame[++m] = $1 }
     END {
       for (i = 1; i <= n; ++i) {
         for (j = 1; j <= m && frame[j] <= press[i]; ++j) {}
         if (j > m) { print "no frame after press " i > "/dev/stderr"; exit 1 }
         before = (j > 1) ? (press[i] - frame[j - 1]) / 1e6 : 0
         printf "%-8s press %2d: next frame after %6.1f ms (the previous frame was %6.1f ms before the press)\n", who, i, (frame[j] - press[i]) / 1e6, before
       }
     }' "$1" "$2"
}
summary() {  # latencies-file who
  awk '{ print $7 }' "$1" | sort -n |
    awk -v who="$2" -v median="$(awk '{ print $7 }' "$1" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')" \
      '{ v[NR] = $1 } END { printf "  %-8s over %d presses at rest: median %.1f ms, worst %.1f ms\n", who, NR, median, v[NR] }'
}

SCRIPT=""
for i in $(seq "$PRESSES"); do
  if [ $((i % 2)) -eq 1 ]; then SCRIPT+="~D"; else SCRIPT+="~U"; fi
done
DISPLAY=":$DISPLAY_NUM" SDL_VIDEO_DRIVER=x11 QUORVEX_HOME="$WORK/home" \
  FRAME_PROBE_LOG="$WORK/frames" LD_PRELOAD="$BIN/libframe_probe.so" \
  "$BIN/quorvex-launcher" --press "$SCRIPT" >"$WORK/presses" 2>"$WORK/errors" &
LAUNCHER=$!
# The launcher stays open after its script: it is ended once the last press has its frame.
for _ in $(seq $((PRESSES * 4 + 40))); do
  [ "$(grep -c '^pressed' "$WORK/presses" 2>/dev/null || true)" -ge "$PRESSES" ] && break
  sleep 0.5
done
sleep 0.5
[ "$(grep -c '^pressed' "$WORK/presses" || true)" -ge "$PRESSES" ] || { echo "the presses did not all happen" >&2; exit 1; }
kill "$LAUNCHER" 2>/dev/null || true
wait "$LAUNCHER" 2>/dev/null || true
LAUNCHER=
latencies "$WORK/presses" "$WORK/frames" launcher | tee "$WORK/launcher"

DISPLAY=":$DISPLAY_NUM" SDL_VIDEO_DRIVER=x11 FRAME_PROBE_LOG="$WORK/bare-frames" \
  LD_PRELOAD="$BIN/libframe_probe.so" "$BIN/bare_window" 980x660 --presses "$PRESSES" \
  >"$WORK/bare-presses" 2>/dev/null
latencies "$WORK/bare-presses" "$WORK/bare-frames" bare | tee "$WORK/bare"

printf 'at load %s%s\n' "$(cut -d' ' -f1-3 /proc/loadavg)" "${STRESS:+, with stress-ng --cpu 1 beside both}"
summary "$WORK/launcher" launcher
summary "$WORK/bare" bare
