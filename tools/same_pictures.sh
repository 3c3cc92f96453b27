#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Whether two builds of the launcher draw the same pixels, run by hand (not by CI) before a
# change to the drawing that is meant to leave the look alone: both take the same screenshots
# (every page at scales 1, 1.5 and 2, light and dark, with the focus ring, an open list, the
# on-screen keyboard and the file chooser) and every picture is compared pixel by pixel.
# Prints each picture that differs, with how many pixels and by how much, and ends 1 if any does.
#   tools/same_pictures.sh OLD_LAUNCHER NEW_LAUNCHER   (binaries; make_rom_set is taken from build)
set -euo pipefail
OLD=$(realpath "$1")
NEW=$(realpath "$2")
MAKE_ROM_SET="$PWD/build/bin/make_rom_set"
PORTAL="$PWD/tests/window/portal_stand_in.py"
source "$(dirname "$0")/measure_x_server.sh"
"$MAKE_ROM_SET" "$WORK/rom" >/dev/null

# name | environment | arguments (the screenshot prefix is added)
CASES=(
  "pages|SDL_VIDEO_X11_SCALING_FACTOR=1|"
  "pages-1.5|SDL_VIDEO_X11_SCALING_FACTOR=1.5|"
  "pages-2|SDL_VIDEO_X11_SCALING_FACTOR=2|--size 800x540"
  "game-set|SDL_VIDEO_X11_SCALING_FACTOR=1|--press DDDD ROM"
  "focus-ring|SDL_VIDEO_X11_SCALING_FACTOR=1 QUORVEX_PRESS_GAMEPADS=1|--press rrd"
  "features|SDL_VIDEO_X11_SCALING_FACTOR=1|--press 1rrdd"
  "open-list|SDL_VIDEO_X11_SCALING_FACTOR=1|--press 2rrrre"
  "controllers|SDL_VIDEO_X11_SCALING_FACTOR=1 QUORVEX_PRESS_GAMEPADS=2|--press 2rrddd"
  "chooser|SDL_VIDEO_X11_SCALING_FACTOR=1|--press rre"
  "keyboard|SDL_VIDEO_X11_SCALING_FACTOR=1.5|--press 1rrY"
  "small|SDL_VIDEO_X11_SCALING_FACTOR=1|--size 640x400 --press 1rr"
)

shoot() {  # binary out-prefix dark env args
  local bin=$1 out=$2 dark=$3 env=$4 args=$5
  args=${args/ROM/$WORK/rom/quorvex.zip}
  rm -rf "$WORK/home"
  local run=(env $env DISPLAY=":$DISPLAY_NUM" SDL_VIDEO_DRIVER=x11 QUORVEX_HOME="$WORK/home"
             "$bin" $args --screenshot "$out")
  if [ "$dark" = 1 ]; then
    dbus-run-session -- sh -c '"$0" 1 & gdbus wait --session --timeout 10 org.freedesktop.portal.Desktop && exec "$@"' \
      "$PORTAL" "${run[@]}" >/dev/null 2>&1 || true
  else
    "${run[@]}" >/dev/null 2>&1 || true
  fi
}

mkdir -p "$WORK/old" "$WORK/new"
for dark in 0 1; do
  for c in "${CASES[@]}"; do
    IFS='|' read -r name env args <<<"$c"
    [ "$dark" = 1 ] && name="$name-dark"
    shoot "$OLD" "$WORK/old/$name" "$dark" "$env" "$args"
    shoot "$NEW" "$WORK/new/$name" "$dark" "$env" "$args"
  done
done

/usr/bin/python3 - "$WORK/old" "$WORK/new" <<'EOF'
import os, sys
from PIL import Image, ImageChops
old_dir, new_dir = sys.argv[1], sys.argv[2]
names = sorted(set(os.listdir(old_dir)) | set(os.listdir(new_dir)))
differ = 0
for name in names:
    a, b = os.path.join(old_dir, name), os.path.join(new_dir, name)
    if not (os.path.exists(a) and os.path.exists(b)):
        print(f"{name}: taken by one build only"); differ += 1; continue
    ia, ib = Image.open(a).convert("RGBA"), Image.open(b).convert("RGBA")
    if ia.size != ib.size:
        print(f"{name}: {ia.size} against {ib.size}"); differ += 1; continue
    diff = ImageChops.difference(ia, ib)
    if diff.getbbox() is None:
        continue
    pixels = sum(1 for p in diff.getdata() if any(p))
    most = max(max(p) for p in diff.getdata())
    print(f"{name}: {pixels} pixels differ, by up to {most}, within {diff.getbbox()}")
    differ += 1
print(f"{len(names)} pictures, {differ} differ")
sys.exit(1 if differ or not names else 0)
EOF
