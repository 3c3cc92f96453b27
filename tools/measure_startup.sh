#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Measures the time from starting the program to its first presented frame, for the launcher
# and for a bare SDL + Dear ImGui window of the same size (tools/bare_window), in one X server
# and one run, taking turns RUNS times each, and prints the medians and their ratio.
# The launcher starts as a user's would: in its own folder with the game program beside it
# (the stand-in, which answers the feature query) and the generated reference set in "rom",
# which it finds and checks. Peak memory (VmHWM) at the first frame is printed beside it.
# With "kwin" among the words after SIZE both are shown natively on Wayland instead, on KWin's
# virtual output (1280 x 800 at scale 1.5) in its own D-Bus session, and the probe counts EGL
# swaps. With "busy", `stress-ng --cpu 1` keeps one core busy beside both (installed when
# missing), as a machine does that is doing something else.
# Usage: tools/measure_startup.sh [BUILD_DIR] [RUNS] [SIZE] [kwin] [busy]
set -euo pipefail
BUILD=${1:-build}
RUNS=${2:-7}
SIZE=${3:-980x660}
ON=x11
BUSY=
for word in "${@:4}"; do
  case "$word" in
    kwin | x11) ON=$word ;;
    busy) BUSY=busy ;;
    *) echo "unknown word: $word (kwin, x11 or busy)" >&2; exit 64 ;;
  esac
done
BIN="$PWD/$BUILD/bin"
for f in quorvex-launcher quorvex_app make_rom_set bare_window libframe_probe.so; do
  [ -e "$BIN/$f" ] || { echo "build first ($f is missing)" >&2; exit 1; }
done
source "$(dirname "$0")/measure_x_server.sh"
SHOW_ON=(DISPLAY=":$DISPLAY_NUM" SDL_VIDEO_DRIVER=x11)
KWIN= STRESS=
cleanup() {
  [ -z "$KWIN" ] || kill -- -"$KWIN" 2>/dev/null || true
  [ -z "$STRESS" ] || kill "$STRESS" 2>/dev/null || true
  [ -z "${LAUNCHER:-}" ] || kill "$LAUNCHER" 2>/dev/null || true
  kill "$XVFB" 2>/dev/null || true
  rm -rf "$WORK"
}
if [ "$ON" = kwin ]; then
  # The installed kwin_wayland carries a file capability that containers refuse to exec; a
  # plain copy runs if it keeps its name.
  mkdir -p "$WORK/kwin" "$WORK/run" "$WORK/kwin-home" && chmod 700 "$WORK/run"
  cp /usr/bin/kwin_wayland "$WORK/kwin/kwin_wayland"
  env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS HOME="$WORK/kwin-home" \
    XDG_RUNTIME_DIR="$WORK/run" setsid dbus-run-session -- "$WORK/kwin/kwin_wayland" --virtual \
    --width 1280 --height 800 --scale 1.5 --socket measure --no-lockscreen \
    --no-global-shortcuts --no-kactivities >"$WORK/kwin.log" 2>&1 &
  KWIN=$!
  trap cleanup EXIT
  for _ in $(seq 600); do [ -e "$WORK/run/measure" ] && break; sleep 0.05; done
  [ -e "$WORK/run/measure" ] || { echo "KWin did not start (see its log)" >&2; cat "$WORK/kwin.log" >&2; exit 1; }
  SHOW_ON=(WAYLAND_DISPLAY=measure XDG_RUNTIME_DIR="$WORK/run" SDL_VIDEO_DRIVER=wayland)
fi

mkdir -p "$WORK/launcher"
cp "$BIN/quorvex-launcher" "$BIN/quorvex_app" "$WORK/launcher/"
"$BIN/make_rom_set" "$WORK/launcher/rom" >/dev/null

# One start: prints milliseconds to the first present, the CPU milliseconds the process used
# until then (what a loaded machine does not stretch as much), and the peak memory, in MB.
# The start time is taken on the monotonic clock right before exec, the clock the probe uses.
start_once() {
  local log="$WORK/frames" start="$WORK/start"
  rm -f "$log" "$start"
  env "${SHOW_ON[@]}" QUORVEX_HOME="$WORK/home" \
    FRAME_PROBE_LOG="$log" LD_PRELOAD="$BIN/libframe_probe.so" \
    python3 -c 'import os, sys, time
open(sys.argv[1], "w").write(str(time.monotonic_ns()))
os.execv(sys.argv[2], sys.argv[2:])' "$start" "$@" &
  local pid=$! hwm=0
  for _ in $(seq 600); do
    [ -s "$log" ] && break
    sleep 0.01
  done
  hwm=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [ -s "$log" ] || { echo "no frame within 6 s" >&2; return 1; }
  awk -v s="$(cat "$start")" -v hwm="$hwm" 'NR == 1 { printf "%.1f %.1f %.1f\n", ($1 - s) / 1e6, $3 / 1e6, hwm / 1024 }' "$log"
}

if [ "$BUSY" = busy ]; then
  if ! command -v stress-ng >/dev/null; then
    SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO apt-get install -y -qq --no-install-recommends stress-ng >&2
  fi
  stress-ng --cpu 1 --timeout 0 --quiet &
  STRESS=$!
  trap cleanup EXIT
fi

rm -rf "$WORK/home"
: >"$WORK/launcher.txt"; : >"$WORK/bare.txt"
for i in $(seq "$RUNS"); do
  start_once "$WORK/launcher/quorvex-launcher" --size "$SIZE" >>"$WORK/launcher.txt"
  start_once "$BIN/bare_window" "$SIZE" >>"$WORK/bare.txt"
done
# The set is found and checked after the first frame, which the starts above do not wait for:
# one start that runs until its capture shows whether the launcher found it.
env "${SHOW_ON[@]}" QUORVEX_HOME="$WORK/home" "$WORK/launcher/quorvex-launcher" --size "$SIZE" \
  --press "" --screenshot "$WORK/settled" >/dev/null 2>&1 || true
grep -q '^rom=' "$WORK/home/launcher.ini" 2>/dev/null || echo "warning: the launcher did not find the reference set" >&2

echo "first frame over $RUNS starts each, window $SIZE, on $ON${STRESS:+, stress-ng --cpu 1 beside}, load $(cut -d' ' -f1-3 /proc/loadavg); medians, then every run's wall time"
for who in launcher bare; do
  printf '%-8s  wall %7.1f ms  CPU %7.1f ms  peak %6.1f MB   [%s]\n' "$who" \
    "$(median "$WORK/$who.txt" 1)" "$(median "$WORK/$who.txt" 2)" "$(median "$WORK/$who.txt" 3)" \
    "$(cut -d' ' -f1 "$WORK/$who.txt" | tr '\n' ' ' | sed 's/ $//')"
done
awk -v lw="$(median "$WORK/launcher.txt" 1)" -v bw="$(median "$WORK/bare.txt" 1)" \
    -v lc="$(median "$WORK/launcher.txt" 2)" -v bc="$(median "$WORK/bare.txt" 2)" \
    'BEGIN { printf "ratio     wall %7.2f      CPU %7.2f\n", lw / bw, lc / bc }'
# Starts taken in turns share the machine's load of the moment: the ratio within each pair,
# and its median, holds better on a busy machine than the ratio of the two medians.
paste -d' ' "$WORK/launcher.txt" "$WORK/bare.txt" | awk '{ print $1 / $4, $2 / $5 }' >"$WORK/pairs.txt"
printf 'ratio     wall %7.2f      CPU %7.2f   (median of the %d paired starts)\n' \
  "$(median "$WORK/pairs.txt" 1)" "$(median "$WORK/pairs.txt" 2)" "$RUNS"
