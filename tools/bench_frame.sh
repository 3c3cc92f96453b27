#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The CPU of a presented frame under software rendering, run by hand (not by CI): the
# launcher's Game page at 980 x 660 while the gamepad moves the focus up and down, against the
# bare SDL + Dear ImGui window (build/bin/bare_window) at the same size. Like for like: both
# windows stay hidden (the launcher's does while a script takes a screenshot), both present
# one frame after another with vertical sync on, and both are counted over the same 150
# presented frames (the 40th to the 190th: the launcher is then between its first and last
# move), by the frame probe: the process's CPU (every thread, the renderer's too) over those
# frames divided by their count. Taking turns ROUNDS times, it prints the medians and their
# ratio. A third argument, another build's launcher, takes its turn too, for before and after.
#   tools/bench_frame.sh [BUILD_DIR] [ROUNDS] [OTHER_LAUNCHER]   (defaults: build, 5, none)
set -euo pipefail
BUILD=${1:-build}
ROUNDS=${2:-5}
OTHER=${3:+$(realpath "$3")}
BIN="$PWD/$BUILD/bin"
for f in quorvex-launcher quorvex_app make_rom_set bare_window libframe_probe.so; do
  [ -e "$BIN/$f" ] || { echo "build first ($f is missing)" >&2; exit 1; }
done
source "$(dirname "$0")/measure_x_server.sh"
mkdir -p "$WORK/launcher" "$WORK/other"
cp "$BIN/quorvex-launcher" "$BIN/quorvex_app" "$WORK/launcher/"
"$BIN/make_rom_set" "$WORK/launcher/rom" >/dev/null
if [ -n "$OTHER" ]; then
  cp "$OTHER" "$WORK/other/quorvex-launcher"
  cp -r "$BIN/quorvex_app" "$WORK/launcher/rom" "$WORK/other/"
fi
FIRST=40 LAST=190

# CPU ms and wall ms per frame over frames FIRST..LAST of a probe log, and the frames counted.
per_frame() {  # log
  awk -v a="$FIRST" -v b="$LAST" 'NR == a { t0 = $1; c0 = $3 } NR == b { t1 = $1; c1 = $3 }
    END { if (!t1) { print "too few frames" > "/dev/stderr"; exit 1 }
          printf "%.2f %.2f %d\n", (c1 - c0) / 1e6 / (b - a), (t1 - t0) / 1e6 / (b - a), b - a }' "$1"
}
launcher_round() {  # folder
  rm -rf "$WORK/frames" "$WORK/home"
  DISPLAY=":$DISPLAY_NUM" SDL_VIDEO_DRIVER=x11 QUORVEX_HOME="$WORK/home" \
    FRAME_PROBE_LOG="$WORK/frames" LD_PRELOAD="$BIN/libframe_probe.so" \
    "$1/quorvex-launcher" --size 980x660 --press "$SCRIPT" --screenshot "$WORK/shot" >/dev/null 2>&1
  per_frame "$WORK/frames"
}
# Two moves right first, then 24 up and down, 8 frames each, from frame 10. The right moves
# take the focus into the page where it starts in the sidebar: a launcher from before the
# screenshot's window gave the gamepad its start focus on Play leaves it on the Game entry,
# and moving down there would show the Features page instead. Where the focus starts on the
# page they leave it there.
SCRIPT=RR$(printf 'DU%.0s' $(seq 12))
WHO="launcher bare"
[ -n "$OTHER" ] && WHO="launcher other bare"
for who in $WHO; do : >"$WORK/$who.txt"; done
for ((r = 0; r < ROUNDS; r++)); do
  launcher_round "$WORK/launcher" >>"$WORK/launcher.txt"
  [ -n "$OTHER" ] && launcher_round "$WORK/other" >>"$WORK/other.txt"
  rm -f "$WORK/frames"
  DISPLAY=":$DISPLAY_NUM" SDL_VIDEO_DRIVER=x11 FRAME_PROBE_LOG="$WORK/frames" \
    LD_PRELOAD="$BIN/libframe_probe.so" "$BIN/bare_window" 980x660 --frames $((LAST + 10)) --hidden \
    >/dev/null 2>&1
  per_frame "$WORK/frames" >>"$WORK/bare.txt"
done
printf 'presented frames at 980 x 660, %s rounds, load %s; CPU ms and wall ms per frame (medians)\n' \
  "$ROUNDS" "$(cut -d' ' -f1-3 /proc/loadavg)"
for who in $WHO; do
  printf '  %-8s  %d frames  CPU %6.2f ms  wall %6.2f ms\n' "$who" "$(median "$WORK/$who.txt" 3)" \
    "$(median "$WORK/$who.txt" 1)" "$(median "$WORK/$who.txt" 2)"
done
for who in $WHO; do
  [ "$who" = bare ] && continue
  awk -v w="$who" -v l="$(median "$WORK/$who.txt" 1)" -v b="$(median "$WORK/bare.txt" 1)" \
    'BEGIN { printf "  CPU per frame: %s / bare window %.2f\n", w, l / b }'
done
if [ -n "$OTHER" ]; then
  awk -v l="$(median "$WORK/launcher.txt" 1)" -v o="$(median "$WORK/other.txt" 1)" \
    'BEGIN { printf "  CPU per frame: launcher / other %.2f\n", l / o }'
fi
