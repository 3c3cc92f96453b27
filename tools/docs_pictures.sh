#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the README's pictures: every page in the light and the dark theme, with the reference
# ROM set chosen and, on the Controllers page, the script's virtual gamepad, in an X server of
# its own, and the Game page with its STEAM card, which shows when a `steam` is on PATH (here a
# stand-in that does nothing). The dark theme comes the way a desktop gives it, from a
# stand-in settings portal on a private session bus.
# Usage: tools/docs_pictures.sh [BUILD_DIR]
set -euo pipefail
BUILD=${1:-build}
BIN="$PWD/$BUILD/bin"
OUT="$PWD/docs"
GAMES=/tmp/Games/quorvex  # a plain path, as a user's would read
WORK=$(mktemp -d)
trap 'kill $XVFB 2>/dev/null || true; rm -rf "$WORK"' EXIT
mkdir -p "$OUT" "$GAMES"
"$BIN/make_rom_set" "$GAMES" >/dev/null

DISPLAY_NUM=$((300 + $$ % 500))
Xvfb ":$DISPLAY_NUM" -screen 0 1920x1200x24 -nolisten tcp >/dev/null 2>&1 &
XVFB=$!
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$DISPLAY_NUM" ] && break; sleep 0.05; done

for theme in light dark; do
  scheme=2; [ "$theme" = dark ] && scheme=1
  home="$WORK/$theme"
  mkdir -p "$home"
  printf '[game]\nrom=%s/quorvex.zip\n' "$GAMES" >"$home/launcher.ini"
  DISPLAY=":$DISPLAY_NUM" SDL_VIDEO_DRIVER=x11 QUORVEX_HOME="$home" \
    dbus-run-session -- sh -c "/usr/bin/python3 '$PWD/tests/window/portal_stand_in.py' $scheme & \
      gdbus wait --session --timeout 10 org.freedesktop.portal.Desktop && \
      '$BIN/quorvex-launcher' --screenshot '$WORK/$theme-'"
  # The Controllers page again, with the script's virtual gamepad connected; a click hides the
  # focus ring that a gamepad's start puts on the page it left.
  DISPLAY=":$DISPLAY_NUM" SDL_VIDEO_DRIVER=x11 QUORVEX_HOME="$home" QUORVEX_PRESS_GAMEPADS=1 \
    dbus-run-session -- sh -c "/usr/bin/python3 '$PWD/tests/window/portal_stand_in.py' $scheme & \
      gdbus wait --session --timeout 10 org.freedesktop.portal.Desktop && \
      '$BIN/quorvex-launcher' --press 2c --screenshot '$WORK/$theme-controllers'"
  cp "$WORK/$theme-0.png" "$OUT/game-$theme.png"
  cp "$WORK/$theme-1.png" "$OUT/features-$theme.png"
  cp "$WORK/$theme-controllers.png" "$OUT/controllers-$theme.png"
done

# The STEAM card, in a window tall enough to show the whole page.
mkdir -p "$WORK/bin" "$WORK/steam"
printf '#!/bin/sh\nexit 0\n' >"$WORK/bin/steam"
chmod +x "$WORK/bin/steam"
printf '[game]\nrom=%s/quorvex.zip\n' "$GAMES" >"$WORK/steam/launcher.ini"
DISPLAY=":$DISPLAY_NUM" SDL_VIDEO_DRIVER=x11 QUORVEX_HOME="$WORK/steam" PATH="$WORK/bin:$PATH" \
  "$BIN/quorvex-launcher" --size 980x860 --screenshot "$WORK/steam-"
cp "$WORK/steam-0.png" "$OUT/game-steam-light.png"
# The on-screen keyboard on a handheld's 1280 x 800 screen, "hit" typed with the gamepad alone:
# the right shoulder to Features, into the page, down to the search field, A opens the keyboard.
mkdir -p "$WORK/keyboard"
printf '[game]\nrom=%s/quorvex.zip\n' "$GAMES" >"$WORK/keyboard/launcher.ini"
DISPLAY=":$DISPLAY_NUM" SDL_VIDEO_DRIVER=x11 QUORVEX_HOME="$WORK/keyboard" QUORVEX_PRESS_GAMEPADS=1 \
  "$BIN/quorvex-launcher" --size 1280x800 --press "]RDADRRRRRAURALLLA" --screenshot "$WORK/keyboard"
cp "$WORK/keyboard.png" "$OUT/keyboard-light.png"
echo "pictures in $OUT"
