#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Chooses which version of a Debian package tools/setup.sh fetches, from the package's index
# stanzas on standard input (what `apt-cache showsrc NAME` or `apt-cache show NAME` prints).
#   tools/pick_version.sh NAME PIN SERIES [NEWER_SERIES]
# Prints the version on standard output:
#   - PIN when the index still offers it;
#   - else the newest version whose upstream version starts with SERIES (as "3.2.");
#   - else, with NEWER_SERIES (as "3."), the newest version in it that is newer than PIN.
# A suite's index lists only its current version, so a pin goes missing whenever the archive
# moves on; the substitute still comes through apt's signed indexes. Says so in one line on
# standard error. Fails with a message naming what is offered when nothing fits.
set -euo pipefail

[ $# -ge 3 ] && [ $# -le 4 ] || { echo "usage: $0 NAME PIN SERIES [NEWER_SERIES]" >&2; exit 64; }
NAME=$1 PIN=$2 SERIES=$3 NEWER=${4:-}

upstream() { local v=${1#*:}; echo "${v%-*}"; }  # without epoch and Debian revision

# Top-level Package and Version fields only: indented lines continue a multi-line field.
mapfile -t offered < <(awk -v name="$NAME" '
  /^$/ { pkg = "" }
  /^Package:/ { pkg = $2 }
  /^Version:/ && pkg == name { print $2 }
' | sort -u)

case "$(upstream "$PIN")" in
  "$SERIES"*) ;;
  *) echo "setup: $NAME $PIN is not of the series $SERIES named with it" >&2; exit 64 ;;
esac

for v in "${offered[@]}"; do
  if [ "$v" = "$PIN" ]; then echo "$PIN"; exit 0; fi
done

# newest PREFIX [ABOVE]: the newest offered version in the series, optionally above a version.
newest() {
  local best="" v
  for v in "${offered[@]}"; do
    case "$(upstream "$v")" in "$1"*) ;; *) continue ;; esac
    if [ -n "${2:-}" ] && ! dpkg --compare-versions "$v" gt "$2"; then continue; fi
    if [ -z "$best" ] || dpkg --compare-versions "$v" gt "$best"; then best=$v; fi
  done
  echo "$best"
}

chosen=$(newest "$SERIES")
if [ -z "$chosen" ] && [ -n "$NEWER" ]; then chosen=$(newest "$NEWER" "$PIN"); fi
if [ -z "$chosen" ]; then
  wanted="${SERIES}x"; [ -z "$NEWER" ] || wanted+=" or a newer ${NEWER}x"
  echo "setup: $NAME $PIN is no longer in the archive, nor any other $wanted" \
       "(offered: ${offered[*]:-nothing})" >&2
  exit 1
fi
echo "setup: taking $NAME $chosen instead of $PIN, which the archive no longer offers" >&2
echo "$chosen"
