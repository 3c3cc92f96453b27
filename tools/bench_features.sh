#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures the Features page against the length of the game's feature list: 50, 1,000 and
# 10,000 features (served by the stand-in game program from a list file), each on Enhanced
# with nothing stored and on Custom with every value stored in settings.ini, in one X server
# and one run, and prints for each
#   - rest CPU: the page open, nothing touched, over REST_SECONDS (all threads, from the
#     kernel's per-thread counters);
#   - scroll CPU per frame: the process's CPU per presented frame while the keyboard moves the
#     focus down DOWNS rows, the page scrolling after it (frame probe);
#   - key to frame: from a key typed into the search field (Backspace, each one changing what
#     is found) while the launcher rests, to the next presented frame: the median of 3;
#   - peak memory (VmHWM), the highest of the three starts;
# with the ratio to 50 features on the same preset. Then the frame of the first switch under
# Enhanced with the longest list (it writes every feature's value), key to frame as above.
# Usage: tools/bench_features.sh [BUILD_DIR] [REST_SECONDS] [DOWNS]
set -euo pipefail
BUILD=${1:-build}
REST_SECONDS=${2:-10}
DOWNS=${3:-12}
BIN=$(cd "$BUILD/bin" 2>/dev/null && pwd) || { echo "no $BUILD/bin: build first" >&2; exit 1; }
for f in quorvex-launcher quorvex_app libframe_probe.so; do
  [ -e "$BIN/$f" ] || { echo "build first ($f is missing)" >&2; exit 1; }
done
source "$(dirname "$0")/measure_x_server.sh"
mkdir -p "$WORK/launcher"
cp "$BIN/quorvex-launcher" "$BIN/quorvex_app" "$WORK/launcher/"
COUNTS=(${BENCH_COUNTS:-50 1000 10000})  # the first is the one compared with

# A list in the game's format: ten features to a group, a quarter with three choices, some
# on under Enhanced, some exclusive, a few locked; about 90 bytes a line.
make_list() { # COUNT FILE
  python3 - "$1" "$2" <<'PY'
import sys
count, path = int(sys.argv[1]), sys.argv[2]
words = ["stage", "sprite", "timer", "throw", "combo", "screen", "sound", "input"]
with open(path, "w") as out:
    for i in range(count):
        flags = (2 if i % 3 else 0) | (4 if i % 7 == 3 else 0) | (8 if i % 23 == 5 else 0)
        choices = "\tOff|Low|High" if i % 4 == 0 else ""
        out.write(f"f{i}\tGroup {i // 10}\t{flags}\tFeature {i} {words[i % 8]}\t"
                  f"Changes the {words[(i * 3) % 8]} {i % 97} ways{choices}\n")
PY
}
# settings.ini for a preset: Enhanced with nothing stored, or Custom with every value.
make_settings() { # PRESET COUNT FILE
  { echo "[features]"; echo "preset=$1"
    if [ "$1" = custom ]; then for ((i = 0; i < $2; ++i)); do echo "f$i=$(( i % 3 == 0 ? 1 : 0 ))"; done; fi
  } >"$3"
}

cpu_ns() { cat /proc/"$LAUNCHER"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%.0f", s}'; }
hwm_kb() { awk '/VmHWM/ {print $2}' /proc/"$LAUNCHER"/status 2>/dev/null || echo 0; }
lines_of() { [ -f "$1" ] && wc -l <"$1" || echo 0; }
# Waits (up to LIMIT seconds) until FILE has at least N lines; false when it does not.
wait_lines() { # FILE N LIMIT
  local limit=$(( $3 * 10 ))
  for ((t = 0; t < limit; ++t)); do
    [ "$(lines_of "$1")" -ge "$2" ] && return 0
    kill -0 "$LAUNCHER" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
# Starts the launcher on the list and settings with SCRIPT; its presses go to $WORK/presses.
start() { # LIST SETTINGS SCRIPT
  rm -rf "$WORK/home" "$WORK/frames" "$WORK/presses"
  mkdir -p "$WORK/home"
  printf '[launcher]\npreset_chosen=1\n' >"$WORK/home/launcher.ini"
  cp "$2" "$WORK/home/settings.ini"
  DISPLAY=":$DISPLAY_NUM" SDL_VIDEO_DRIVER=x11 QUORVEX_HOME="$WORK/home" QUORVEX_STAND_IN_LIST_FILE="$1" \
    FRAME_PROBE_LOG="$WORK/frames" LD_PRELOAD="$BIN/libframe_probe.so" \
    "$WORK/launcher/quorvex-launcher" --press "$3" >"$WORK/presses" 2>"$WORK/errors" &
  LAUNCHER=$!
}
stop() { kill "$LAUNCHER" 2>/dev/null || true; wait "$LAUNCHER" 2>/dev/null || true; LAUNCHER=; }
# Milliseconds from each press to the next presented frame, one line each.
press_to_frame() {
  awk 'NR == FNR { if ($1 == "pressed") press[++n] = $2; next }
       { frame[++m] = $1 }
       END { for (i = 1; i <= n; ++i) {
               for (j = 1; j <= m && frame[j] <= press[i]; ++j) {}
               if (j <= m) printf "%.1f\n", (frame[j] - press[i]) / 1e6 } }' "$WORK/presses" "$WORK/frames" 2>/dev/null
}
# Waits (up to ten minutes) until N presses each have a frame after them.
wait_frames_after_presses() { # N
  for ((t = 0; t < 6000; ++t)); do
    [ "$(press_to_frame | wc -l)" -ge "$1" ] && return 0
    kill -0 "$LAUNCHER" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
median_of() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The script reaches the page at frame 10 and plays a character every 8 frames.
DOWN_SCRIPT="1rrdd$(printf 'd%.0s' $(seq "$DOWNS"))"
SCROLL_FROM=$(( 10 + 8 * 5 ))
SCROLL_TO=$(( SCROLL_FROM + 8 * DOWNS ))

: >"$WORK/results"
for preset in enhanced custom; do
  for n in "${COUNTS[@]}"; do
    list="$WORK/list$n"; settings="$WORK/settings-$preset-$n"
    [ -f "$list" ] || make_list "$n" "$list"
    make_settings "$preset" "$n" "$settings"
    peak=0

    # At rest on the page: the script's frames and the three after it, then a settling pause.
    start "$list" "$settings" "1"
    wait_lines "$WORK/frames" 14 600 || { echo "no page with $n features" >&2; exit 1; }
    sleep 3
    t0=$(date +%s.%N); c0=$(cpu_ns)
    sleep "$REST_SECONDS"
    t1=$(date +%s.%N); c1=$(cpu_ns)
    rest=$(awk -v c="$((c1 - c0))" -v t0="$t0" -v t1="$t1" 'BEGIN { printf "%.2f", 100 * c / 1e9 / (t1 - t0) }')
    peak=$(( $(hwm_kb) > peak ? $(hwm_kb) : peak ))
    stop

    # Scrolling: every frame of the script is presented; CPU per frame over the moves down.
    start "$list" "$settings" "$DOWN_SCRIPT"
    wait_lines "$WORK/frames" "$((SCROLL_TO + 1))" 1200 || { echo "the scroll did not end with $n features" >&2; exit 1; }
    scroll=$(awk -v a="$SCROLL_FROM" -v b="$SCROLL_TO" 'NR == a { c0 = $3 } NR == b { c1 = $3 }
                END { printf "%.2f", (c1 - c0) / 1e6 / (b - a) }' "$WORK/frames")
    peak=$(( $(hwm_kb) > peak ? $(hwm_kb) : peak ))
    stop

    # Keys typed into the search field at rest: three characters, then Backspace three times.
    start "$list" "$settings" "1f\"999\"~<~<~<"
    wait_frames_after_presses 3
    key=$(press_to_frame | median_of)
    peak=$(( $(hwm_kb) > peak ? $(hwm_kb) : peak ))
    stop

    echo "$preset $n $rest $scroll $key $(awk -v k="$peak" 'BEGIN { printf "%.1f", k / 1024 }')" >>"$WORK/results"
  done
done

echo "Features page, $BUILD; rest over $REST_SECONDS s, scroll over $DOWNS rows; ratio to ${COUNTS[0]} features in brackets"
printf '%-9s %-8s %16s %22s %20s %18s\n' preset features "rest CPU %" "scroll CPU ms/frame" "key to frame ms" "peak MB"
awk -v first="${COUNTS[0]}" '{ if ($2 == first) { r[$1] = $3; s[$1] = $4; k[$1] = $5; p[$1] = $6 }
       printf "%-9s %-8s %7.2f (%5.1fx) %13.2f (%5.1fx) %11.1f (%5.1fx) %9.1f (%4.2fx)\n",
              $1, $2, $3, $3 / r[$1], $4, $4 / s[$1], $5, $5 / k[$1], $6, $6 / p[$1] }' "$WORK/results"

# The first switch under Enhanced with the longest list: every feature's value is written.
n=${COUNTS[-1]}
make_settings enhanced "$n" "$WORK/settings-switch"
start "$WORK/list$n" "$WORK/settings-switch" "1rrddd~s"
wait_frames_after_presses 1
switch=$(press_to_frame | head -n1)
stored=$(grep -c '^f[0-9]*=' "$WORK/home/settings.ini" || true)
stop
printf 'first switch under Enhanced, %s features: %s ms from the press to its frame (%s values stored)\n' "$n" "$switch" "$stored"
