#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the real launcher's --check on ROM sets made to hurt it and prints, for each, the wall
# time, the exit status, the peak memory and the start of the message. Run by hand (not by
# CI); a check that does not end within 10 s is stopped and shows status 124.
#   [MAKER=path/to/make_rom_set] tools/hostile_check.sh [BUILD_DIR]   (default: build)
#  - a loose set whose qvxu.03 is a FIFO
#  - a folder holding only a FIFO named quorvex.zip
#  - quorvex.zip of about 3 MB whose members are 256 MiB of zeros with the right CRC32s
#  - a loose set whose qvx.14m is a sparse file of 1 GiB
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}
LAUNCHER=$BUILD/bin/quorvex-launcher
MAKER=${MAKER:-$BUILD/bin/make_rom_set}  # another build's generator may write the sets
for tool in "$LAUNCHER" "$MAKER"; do
  [ -x "$tool" ] || { echo "hostile_check: $tool is missing; build first" >&2; exit 1; }
done
if [ ! -x /usr/bin/time ]; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get install -y -qq --no-install-recommends time >&2
fi

TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

"$MAKER" "$TMP/fifo-member" loose
rm "$TMP/fifo-member/qvxu.03"; mkfifo "$TMP/fifo-member/qvxu.03"
mkdir "$TMP/fifo-zip"; mkfifo "$TMP/fifo-zip/quorvex.zip"
echo "hostile_check: writing the oversized zip (256 MiB members)" >&2
"$MAKER" "$TMP/oversized" oversized
"$MAKER" "$TMP/sparse-member" loose
truncate -s 1G "$TMP/sparse-member/qvx.14m"

run() {  # label path
  local out status
  out=$( { /usr/bin/time -f '%e %M' timeout 10 "$LAUNCHER" --check "$2" 2>&1 >"$TMP/message"; } 2>&1 ) && status=0 || status=$?
  read -r secs kib < <(tail -n1 <<<"$out")
  printf '  %-38s %6.2f s  exit %-3s %7.1f MB  %s\n' "$1" "$secs" "$status" \
    "$(awk -v k="$kib" 'BEGIN {print k * 1024 / 1e6}')" "$(head -c 70 "$TMP/message" | tr '\n' ' ')"
}

printf 'quorvex-launcher --check on hostile sets (wall time, exit status, peak RSS, message):\n'
run "loose set with a FIFO member" "$TMP/fifo-member"
run "FIFO named quorvex.zip" "$TMP/fifo-zip"
run "oversized zip, $(stat -c %s "$TMP/oversized/quorvex.zip") bytes" "$TMP/oversized/quorvex.zip"
run "loose set with a 1 GiB sparse member" "$TMP/sparse-member"
