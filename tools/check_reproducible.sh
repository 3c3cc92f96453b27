#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Two clean builds of the launcher and its packages, in two folders of different names, and
# their checksums side by side: the packages and the stripped launcher must be byte for byte
# the same. Run by hand (two full builds of the launcher take several minutes on two cores).
#   tools/check_reproducible.sh [WORK_FOLDER]     default: build-reproducible
set -euo pipefail
cd "$(dirname "$0")/.."
WORK=${1:-build-reproducible}
deps=$(tools/setup.sh | tail -n1)
rm -rf "$WORK"
for side in a bb; do  # names of different lengths, so a leaked path would change offsets too
  build="$WORK/$side"
  cmake -S . -B "$build" -G Ninja -DQUORVEX_DEPS="$deps" -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$build" --target quorvex-launcher package_files >/dev/null
  cpack --config "$build/CPackConfig.cmake" -B "$build/packages" >/dev/null
  strip -o "$build/stripped-launcher" "$build/bin/quorvex-launcher"
done
status=0
for file in packages/quorvex-launcher_*.deb packages/quorvex-launcher-*-Linux.tar.gz stripped-launcher bin/quorvex-launcher; do
  a=$(cd "$WORK/a" && sha256sum $file) b=$(cd "$WORK/bb" && sha256sum $file)
  printf '%s\n%s\n' "a:  $a" "bb: $b"
  if [ "${a%% *}" != "${b%% *}" ]; then
    echo "DIFFERS: $file"
    [ "$file" = bin/quorvex-launcher ] || status=1  # the unstripped one is reported, not required
  fi
done
if strings -a "$WORK/a/stripped-launcher" | grep -E "$HOME|$PWD|/\.cache/" ; then
  echo "the launcher holds paths of this machine"; status=1
fi
exit $status
