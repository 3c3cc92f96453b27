#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Two clean builds of the launcher and its packages that differ in everything that must not
# matter, and their checksums side by side: the packages and the stripped launcher must be
# byte for byte the same. Run by hand (two full builds of the launcher take several minutes on
# two cores); prints what it varied and how long it took.
#
#   side a:  build folder WORK/a, on an ext4 file system of its own, as this user, umask 022,
#            TZ=UTC, LC_ALL=C.UTF-8, the dependencies where tools/setup.sh put them
#   side bb: build folder WORK/bb, on a tmpfs, as the user nobody, umask 077,
#            TZ=Pacific/Chatham, LC_ALL=C (or a French locale when the machine has one),
#            the dependencies copied to another folder
#
# The file systems and the other user need root (mount, setpriv); without it both sides stay
# on WORK's file system as this user, and the script says so. The source folder is the same.
#   tools/check_reproducible.sh [WORK_FOLDER]     default: build-reproducible
set -euo pipefail
cd "$(dirname "$0")/.."
SOURCE=$PWD
WORK=$(realpath -m "${1:-build-reproducible}")
deps=$(tools/setup.sh | tail -n1)
started=$(date +%s)

unmount_all() {
  for side in a bb; do
    mountpoint -q "$WORK/$side" 2>/dev/null && umount "$WORK/$side"
  done
  return 0
}
# The packages are kept beside the mounts, which go when the script ends.
finish() {
  for side in a bb; do
    [ -d "$WORK/$side/build/packages" ] && cp -r "$WORK/$side/build/packages" "$WORK/packages-$side"
  done
  unmount_all
  rm -f "$WORK/a.ext4"
}
trap finish EXIT
unmount_all
rm -rf "$WORK"
mkdir -p "$WORK/a" "$WORK/bb"

root=no
[ "$(id -u)" -eq 0 ] && root=yes
fs_a="the work folder's" fs_b="the work folder's" user_b=$(id -un)
if [ $root = yes ]; then
  # A sparse image: only what the build writes takes room.
  truncate -s 4G "$WORK/a.ext4"
  if mkfs.ext4 -q -F "$WORK/a.ext4" && mount -o loop "$WORK/a.ext4" "$WORK/a"; then
    fs_a=ext4
  fi
  mount -t tmpfs -o size=3G,mode=0755 tmpfs "$WORK/bb" && fs_b=tmpfs
  user_b=nobody
fi
locale_b=$(locale -a 2>/dev/null | grep -m1 -i '^fr_FR.*utf-\?8$' || echo C)

# The other side's dependencies in a folder of another name, readable by its user.
deps_b="$WORK/bb/deps-elsewhere"
cp -a "$deps" "$deps_b"

# One side: configure, build the launcher and what ships with it, pack, strip.
build_side() {  # folder
  local build=$1
  cmake -S "$SOURCE" -B "$build" -G Ninja -DQUORVEX_DEPS="$DEPS" -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$build" --target quorvex-launcher package_files >/dev/null
  "$SOURCE/packaging/make_packages.sh" "$build" "$build/packages"
  strip -o "$build/stripped-launcher" "$build/bin/quorvex-launcher"
}
export -f build_side
export SOURCE
# No compiler cache: a cached object from one side would make the other the same by itself.
clean_env=(env -u CMAKE_CXX_COMPILER_LAUNCHER -u CMAKE_C_COMPILER_LAUNCHER -u SOURCE_DATE_EPOCH
           -u LANG -u LANGUAGE -u LC_ALL)

echo "a:  $WORK/a on $fs_a file system, user $(id -un), umask 022, TZ=UTC, LC_ALL=C.UTF-8"
(umask 022 && "${clean_env[@]}" DEPS="$deps" TZ=UTC LC_ALL=C.UTF-8 \
   bash -c 'build_side "$1/a/build"' _ "$WORK")

echo "bb: $WORK/bb on $fs_b file system, user $user_b, umask 077, TZ=Pacific/Chatham, LC_ALL=$locale_b"
as_b=()
if [ $root = yes ]; then
  chown -R nobody: "$WORK/bb"
  as_b=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
fi
(umask 077 && "${clean_env[@]}" DEPS="$deps_b" TZ=Pacific/Chatham LC_ALL="$locale_b" \
   HOME="$WORK/bb" "${as_b[@]}" bash -c 'build_side "$1/bb/build"' _ "$WORK")

status=0
for file in packages/quorvex-launcher_*.deb packages/quorvex-launcher-*-Linux.tar.gz stripped-launcher bin/quorvex-launcher; do
  a=$(cd "$WORK/a/build" && sha256sum $file) b=$(cd "$WORK/bb/build" && sha256sum $file)
  printf '%s\n%s\n' "a:  $a" "bb: $b"
  if [ "${a%% *}" != "${b%% *}" ]; then
    echo "DIFFERS: $file"
    [ "$file" = bin/quorvex-launcher ] || status=1  # the unstripped one is reported, not required
  fi
done
if strings -a "$WORK/a/build/stripped-launcher" | grep -E "$HOME|$SOURCE|$WORK|/\.cache/" ; then
  echo "the launcher holds paths of this machine"; status=1
fi
echo "took $(( $(date +%s) - started )) s"
[ $status = 0 ] && echo "the same bytes" || echo "NOT the same bytes"
exit $status
