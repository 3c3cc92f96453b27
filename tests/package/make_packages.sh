#!/usr/bin/env bash
# Makes both packages from a finished build, as `make package` does, into OUT, and unpacks the
# archive into OUT/unpacked and the Debian package into OUT/root for the package tests.
# Prints the Debian dependencies.
#   tests/package/make_packages.sh BUILD OUT
set -euo pipefail
BUILD=$1 OUT=$2
rm -rf "$OUT"
mkdir -p "$OUT"
cpack --config "$BUILD/CPackConfig.cmake" -B "$OUT" >"$OUT/cpack.log" 2>&1 \
  || { cat "$OUT/cpack.log"; exit 1; }
rm -rf "$OUT/_CPack_Packages"

archives=("$OUT"/quorvex-launcher-*-Linux.tar.gz)
debs=("$OUT"/quorvex-launcher_*.deb)
[ -f "${archives[0]}" ] || { echo "no archive in $OUT"; ls -l "$OUT"; exit 1; }
[ -f "${debs[0]}" ] || { echo "no Debian package in $OUT"; ls -l "$OUT"; exit 1; }

# The archive holds one folder; unpacked elsewhere it must run on its own.
mkdir "$OUT/unpacked"
tar -xzf "${archives[0]}" -C "$OUT/unpacked" --strip-components=1
[ -x "$OUT/unpacked/bin/quorvex-launcher" ] || { echo "no bin/quorvex-launcher in the archive"; exit 1; }

# The Debian package, unpacked into a root of its own as dpkg would install it; the tests look
# at what is where. Dependencies are computed from what the launcher links.
mkdir "$OUT/root"
dpkg-deb -x "${debs[0]}" "$OUT/root"
[ -x "$OUT/root/usr/lib/quorvex/quorvex-launcher" ] \
  || { echo "no /usr/lib/quorvex/quorvex-launcher in the Debian package"; exit 1; }
depends=$(dpkg-deb -f "${debs[0]}" Depends)
echo "Depends: $depends"
grep -q 'libc6 (>= ' <<<"$depends" || { echo "the dependencies were not computed"; exit 1; }
ls -l "${archives[0]}" "${debs[0]}"
