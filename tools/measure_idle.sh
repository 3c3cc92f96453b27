#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures the launcher at rest: frames presented per second and CPU use, over a window of
# SECONDS (default 10) after a settling pause, in its own Xvfb. Optional: a --press script
# played first (for example "2" to switch pages, or a toggle), and extra launcher options.
# Usage: tools/measure_idle.sh [BUILD_DIR] [SECONDS] [PRESS_SCRIPT]
set -euo pipefail
BUILD=${1:-build}
SECONDS_WINDOW=${2:-10}
SCRIPT=${3:-}
BIN="$BUILD/bin"
[ -x "$BIN/quorvex-launcher" ] && [ -f "$BIN/libframe_probe.so" ] || { echo "build first" >&2; exit 1; }
source "$(dirname "$0")/measure_x_server.sh"

ARGS=()
[ -n "$SCRIPT" ] && ARGS=(--press "$SCRIPT")
DISPLAY=":$DISPLAY_NUM" SDL_VIDEO_DRIVER=x11 QUORVEX_HOME="$WORK/home" \
  FRAME_PROBE_LOG="$WORK/frames" LD_PRELOAD="$PWD/$BIN/libframe_probe.so" \
  "$BIN/quorvex-launcher" "${ARGS[@]}" 2>"$WORK/errors" &
LAUNCHER=$!

# CPU time of all the launcher's threads, in nanoseconds: the clock ticks of /proc/PID/stat
# are too coarse for a launcher at rest.
cpu_ns() { cat /proc/"$LAUNCHER"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%.0f", s}'; }
# Start-up and the three frames after the last event; a script plays one character per eight
# frames, which at rest come four a second, so its end is waited for too.
sleep $(( 3 + ${#SCRIPT} * 3 ))
t0=$(date +%s.%N); c0=$(cpu_ns); f0=$(wc -l <"$WORK/frames")
sleep "$SECONDS_WINDOW"
t1=$(date +%s.%N); c1=$(cpu_ns); f1=$(wc -l <"$WORK/frames")
awk -v f="$((f1 - f0))" -v t0="$t0" -v t1="$t1" -v c="$((c1 - c0))" 'BEGIN {
  s = t1 - t0
  printf "idle over %.1f s: %d frames presented (%.2f per second), CPU %.3f %% of one core\n", s, f, f / s, 100 * c / 1e9 / s
}'
