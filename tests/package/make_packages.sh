#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes both packages from a finished build, as `make package` does, into OUT, and unpacks the
# archive into OUT/unpacked and the Debian package into OUT/root for the package tests.
# The packages are made under umask 077, as on a hardened account, and made once more into
# OUT/other by another user (nobody, when this runs as root) under umask 022: the tests hold
# both to the same modes, owners and bytes. Prints the Debian dependencies.
#   tests/package/make_packages.sh BUILD OUT
set -euo pipefail
BUILD=$1 OUT=$2
PACK="$(cd "$(dirname "$0")/../.." && pwd)/packaging/make_packages.sh"
rm -rf "$OUT"
mkdir -p "$OUT"
(umask 077 && "$PACK" "$BUILD" "$OUT")

mkdir -p "$OUT/other/home"
if [ "$(id -u)" -eq 0 ]; then
  chown -R nobody: "$OUT/other"
  # A build made under a strict umask is root's alone: what packing reads (the install
  # scripts, CPack's settings, the launcher and the files beside it, and the folders they are
  # in) is opened to others, as it ships anyway.
  find "$BUILD" \( -name cmake_install.cmake -o -name 'CPack*Config.cmake' \) -exec chmod a+r {} + \
    -exec dirname {} + | sort -u | xargs chmod a+x
  chmod -R a+rX "$BUILD/packaging"
  chmod a+rx "$BUILD/bin" "$BUILD/bin/quorvex-launcher"
  # The install step CPack runs writes its lists of files into the build folder: those files
  # alone are handed over.
  for component in folder deb desktop; do
    touch "$BUILD/install_manifest_$component.txt"
    chown nobody "$BUILD/install_manifest_$component.txt"
  done
  (umask 022 && HOME="$OUT/other/home" \
     setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups "$PACK" "$BUILD" "$OUT/other")
else
  (umask 022 && HOME="$OUT/other/home" "$PACK" "$BUILD" "$OUT/other")
fi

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
