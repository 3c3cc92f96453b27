#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures a warm `make run`: the time from the command's start to the launcher's first
# presented frame, with everything already built, RUNS times (default 5), in its own Xvfb,
# and prints the median and every run. The frame probe is preloaded into the whole command;
# only the launcher presents frames.
# Usage: tools/measure_make_run.sh [BUILD_DIR] [RUNS]
set -euo pipefail
BUILD=${1:-build}
RUNS=${2:-5}
PROBE="$PWD/$BUILD/bin/libframe_probe.so"
[ -f "$PROBE" ] || { echo "build first (cmake --build $BUILD --target frame_probe)" >&2; exit 1; }
source "$(dirname "$0")/measure_x_server.sh"

# Warms the set-up and the build, so that every measured run finds everything in place.
make --no-print-directory configure BUILD="$BUILD" >/dev/null
cmake --build "$BUILD" --target quorvex-launcher game_stand_in make_rom_set >/dev/null

: >"$WORK/times"
for _ in $(seq "$RUNS"); do
  log="$WORK/frames"
  rm -f "$log"
  start=$(python3 -c 'import time; print(time.monotonic_ns())')
  DISPLAY=":$DISPLAY_NUM" SDL_VIDEO_DRIVER=x11 FRAME_PROBE_LOG="$log" LD_PRELOAD="$PROBE" \
    setsid make --no-print-directory run BUILD="$BUILD" >/dev/null 2>&1 &
  LAUNCHER=$!
  for _ in $(seq 3000); do
    [ -s "$log" ] && break
    sleep 0.01
  done
  kill -- -"$LAUNCHER" 2>/dev/null || true
  wait "$LAUNCHER" 2>/dev/null || true
  LAUNCHER=
  [ -s "$log" ] || { echo "no frame within 30 s" >&2; exit 1; }
  awk -v s="$start" 'NR == 1 { printf "%.0f\n", ($1 - s) / 1e6 }' "$log" >>"$WORK/times"
done
printf 'warm make run to the first frame: median %s ms   [%s]\n' "$(median "$WORK/times" 1)" \
  "$(tr '\n' ' ' <"$WORK/times" | sed 's/ $//')"
