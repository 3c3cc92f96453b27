#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the .tar.gz and the .deb of a finished build into OUT (what `make package` does).
#   packaging/make_packages.sh BUILD OUT
# CPack lays out both packages and works out the Debian dependencies; this script then packs
# them again so that their bytes depend on nothing of the machine or the person building:
# folders 0755, files 0644, programs 0755 whatever the umask; every entry owned by 0/0 and
# sorted by name, with the changelog's time; the Installed-Size counted from file sizes rather
# than from the blocks of whatever file system the staging folder was on.
set -euo pipefail
BUILD=$1 OUT=$2
epoch=$(cat "$BUILD/packaging/source-date-epoch")
export SOURCE_DATE_EPOCH=$epoch
mkdir -p "$OUT"
rm -rf "$OUT/_CPack_Packages" "$OUT/restage"
cpack --config "$BUILD/CPackConfig.cmake" -B "$OUT" >"$OUT/cpack.log" 2>&1 \
  || { cat "$OUT/cpack.log" >&2; exit 1; }
rm -rf "$OUT/_CPack_Packages"

archive=$(find "$OUT" -maxdepth 1 -name 'quorvex-launcher-*-Linux.tar.gz' -type f)
deb=$(find "$OUT" -maxdepth 1 -name 'quorvex-launcher_*.deb' -type f)
[ -n "$archive" ] && [ -n "$deb" ] || { echo "cpack made no archive or no .deb in $OUT" >&2; exit 1; }

# Modes from the owner's execute bit alone, and one time for everything.
normalise() {
  find "$1" -type d -exec chmod 0755 {} +
  find "$1" -type f -perm -u+x -exec chmod 0755 {} +
  find "$1" -type f ! -perm -u+x -exec chmod 0644 {} +
  find "$1" -exec touch -h -d "@$epoch" {} +
}

stage="$OUT/restage"
mkdir -p "$stage/archive" "$stage/deb"

# The archive: one folder, as CPack named it.
tar -xzf "$archive" -C "$stage/archive"
normalise "$stage/archive"
(cd "$stage/archive" && LC_ALL=C tar --sort=name --format=gnu --owner=0 --group=0 --numeric-owner \
   --mtime="@$epoch" -cf - -- *) | gzip -9n >"$archive.new"
mv "$archive.new" "$archive"

# The .deb: its control part and its files, packed again by dpkg-deb as root's.
dpkg-deb -R "$deb" "$stage/deb"
normalise "$stage/deb"
# dpkg-gencontrol's count: a KiB per started KiB of each file, one per folder or link.
size=$(cd "$stage/deb" && find . -path ./DEBIAN -prune -o ! -path . -printf '%y %s\n' \
  | awk '$1 == "f" { n += int(($2 + 1023) / 1024); next } { n += 1 } END { print n + 0 }')
sed -i "s/^Installed-Size: .*/Installed-Size: $size/" "$stage/deb/DEBIAN/control"
touch -d "@$epoch" "$stage/deb/DEBIAN/control"
compression=gzip
ar t "$deb" | grep -q '^data\.tar\.xz$' && compression=xz
ar t "$deb" | grep -q '^data\.tar\.zst$' && compression=zstd
dpkg-deb --root-owner-group -Z"$compression" --build "$stage/deb" "$deb.new" >/dev/null
mv "$deb.new" "$deb"
chmod 0644 "$archive" "$deb"
rm -rf "$stage"
