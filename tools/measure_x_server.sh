# SPDX-License-Identifier: MIT
# Sourced by the measuring scripts: a private X server for one measurement, ended with the
# script. Sets WORK (a scratch folder, removed at the end), DISPLAY_NUM and XVFB. A script
# that starts the launcher in the background puts its process number into LAUNCHER.
# median FILE COLUMN prints the median of a column of numbers (fields split at blanks).
WORK=$(mktemp -d)
LAUNCHER=
trap 'if [ -n "$LAUNCHER" ]; then kill "$LAUNCHER" 2>/dev/null || true; fi; kill "$XVFB" 2>/dev/null || true; rm -rf "$WORK"' EXIT
DISPLAY_NUM=$((300 + $$ % 500))
Xvfb ":$DISPLAY_NUM" -screen 0 1920x1200x24 -nolisten tcp >/dev/null 2>&1 &
XVFB=$!
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$DISPLAY_NUM" ] && break; sleep 0.05; done

median() { sort -n -k"$2" "$1" | awk -v k="$2" '{ v[NR] = $k } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
