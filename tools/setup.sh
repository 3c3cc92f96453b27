#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Prepares a Debian 12 machine to build and test the launcher:
#   - installs the Debian packages the build and the tests use (only the missing ones);
#   - fetches SDL 3, Dear ImGui and the Inter font from newer Debian suites with apt-get
#     on a private source list and private state folders (the system's apt setup is never
#     changed), checks their SHA-256, and builds SDL 3 into a per-user cache keyed by version.
# The versions are pinned; when the archive no longer offers a pinned one, the newest of the
# same series is taken instead (tools/pick_version.sh says which), still through apt's signed
# indexes, and the cache is keyed by what was built.
# Idempotent: a second run finds everything in place and answers in well under a second.
# Prints the dependency prefix on its last line (read by the Makefile).
set -euo pipefail

SDL_VERSION=3.2.10+ds-1
IMGUI_VERSION=1.92.2b+ds-1
INTER_VERSION=4.1+ds1-4
SDL_ORIG_SHA=dede2b1f08d2a7c6c5ec558258de75c846c5e3ea5e5687f8b2f9d896c8467335
IMGUI_ORIG_SHA=e7bd201d56b5ee90d24d5dac85e5c12f98bdb95410252a62d27b7f89e4566d48
INTER_DEB_SHA=294d2f31de9e06319b2cc4996d7918321aa7add4111aa947cf44bc0ad9c2c076

HERE=$(cd "$(dirname "$0")" && pwd)
USER_HOME=${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}
CACHE="${XDG_CACHE_HOME:-$USER_HOME/.cache}/quorvex-launcher"
# Bump when the way the dependencies are built changes, so old caches are not reused.
BUILD_RECIPE=4
prefix_for() { echo "$CACHE/deps-sdl$1-imgui$2-inter$3-r${BUILD_RECIPE}"; }
PREFIX=$(prefix_for "$SDL_VERSION" "$IMGUI_VERSION" "$INTER_VERSION")
# When a pin was no longer offered: the prefix built instead, then the lines that said so.
CHOICE="$CACHE/instead-of-${PREFIX##*/deps-}"

log() { printf 'setup: %s\n' "$*" >&2; }

# ---------------------------------------------------------------- Debian 12 packages
PACKAGES=(
  # build
  cmake ninja-build g++ pkg-config make libgtest-dev zlib1g-dev libpng-dev libfontconfig-dev
  python3 python3-fonttools dpkg-dev xz-utils ca-certificates debian-archive-keyring
  # make package: CPack's Debian package sorts the files it hands to dpkg-shlibdeps with file
  file
  # SDL 3 build dependencies that Debian 12 has
  libasound2-dev libdbus-1-dev libdecor-0-dev libdrm-dev libegl-dev libgbm-dev libgl-dev
  libgles-dev libibus-1.0-dev libpipewire-0.3-dev libpulse-dev libsndio-dev libudev-dev
  libusb-1.0-0-dev libvulkan-dev libwayland-dev libx11-dev libxcursor-dev libxext-dev
  libxfixes-dev libxi-dev libxkbcommon-dev libxrandr-dev libxrender-dev libxss-dev
  libxtst-dev wayland-protocols libjack-jackd2-dev libxinerama-dev libxt-dev libxv-dev
  libxxf86vm-dev liburing-dev fcitx-libs-dev
  # window tests: a real X server with software OpenGL, a private session bus, a stand-in
  # settings portal, and a small font with Japanese, Chinese and Korean glyphs (1.6 MB to
  # fetch) for names that Inter cannot draw, and fontconfig's fc-list, by which a test sees it
  fonts-wqy-microhei fontconfig
  xvfb xauth libgl1-mesa-dri libglx-mesa0 dbus dbus-bin python3-dbus python3-gi gir1.2-glib-2.0 libglib2.0-bin
  desktop-file-utils  # desktop-file-validate, which the tests run on every entry written
  lintian appstream man-db  # package tests: lintian, the metainfo's validation, man -l
  stress-ng  # keeps the machine busy while the window tests are tried under load
  # compositor tests: the launcher shown under KWin's virtual and Weston's headless outputs,
  # natively and through their Xwayland, judged on each compositor's own capture (KWin's
  # through its D-Bus screenshot interface, Weston's through weston-screenshooter); libdecor's
  # plugin draws the title bar where the compositor leaves decorations to the window
  kwin-wayland weston xwayland libdecor-0-plugin-1-cairo python3-pil python3-numpy
)
# One query for the whole list (one per package took seconds of every `make run`); a package
# dpkg does not know is left out of its answer and so counts as missing.
declare -A installed=()
while read -r name status; do
  [ "$status" != "install ok installed" ] || installed[$name]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null || true)
missing=()
for p in "${PACKAGES[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
if ((${#missing[@]})); then
  log "installing ${missing[*]}"
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  mkdir -p "$CACHE"
  { $SUDO apt-get update -qq \
    && DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
  } >"$CACHE/apt-install.log" 2>&1 || { cat "$CACHE/apt-install.log" >&2; exit 1; }
fi

DL="$CACHE/downloads"
nover() { echo "${1#*:}"; }                 # file names carry no epoch
upstream() { local v; v=$(nover "$1"); echo "${v%-*}"; }

# The Debian copyright files of what the launcher carries, kept in the prefix for its notices:
# from the fetched source packages and the font's package, as they are.
copy_notices() { # PREFIX SDL IMGUI INTER
  local to="$1/share/copyright" tmp
  tmp=$(mktemp -d "$1/share/.copyright.XXXXXX")
  tar -xJOf "$DL/libsdl3_$(nover "$2").debian.tar.xz" debian/copyright >"$tmp/libsdl3" \
    && tar -xJOf "$DL/imgui_$(nover "$3").debian.tar.xz" debian/copyright >"$tmp/imgui" \
    && dpkg-deb --fsys-tarfile "$DL/fonts-inter-variable_${4//:/%3a}_all.deb" \
       | tar -xO ./usr/share/doc/fonts-inter-variable/copyright >"$tmp/fonts-inter-variable" \
    || { rm -rf "$tmp"; log "the copyright files are not in $DL"; exit 1; }
  printf 'libsdl3 %s\nimgui %s\nfonts-inter-variable %s\n' "$2" "$3" "$4" >"$tmp/versions"
  chmod 755 "$tmp"
  rm -rf "$to"
  mv -T "$tmp" "$to" 2>/dev/null || rm -rf "$tmp"  # another set-up was quicker
}
# A prefix built before the notices were kept gets them from the downloads it was built from,
# whose versions its name holds (deps-sdlV-imguiV-interV-rN).
with_notices() { # PREFIX
  [ -f "$1/share/copyright/versions" ] && return 0
  local v=${1##*/deps-sdl}; v=${v%-r*}
  local rest=${v#*-imgui}
  copy_notices "$1" "${v%%-imgui*}" "${rest%%-inter*}" "${rest#*-inter}"
}

# A finished prefix for these pins, or for what was taken instead of them last time.
finish_if_ready() {
  if [ -f "$PREFIX/.complete" ]; then
    with_notices "$PREFIX"
    echo "$PREFIX"
    exit 0
  fi
  if [ -f "$CHOICE" ]; then
    local built; built=$(head -n1 "$CHOICE")
    if [ -f "$built/.complete" ]; then
      with_notices "$built"
      tail -n +2 "$CHOICE" >&2
      echo "$built"
      exit 0
    fi
  fi
}
finish_if_ready

# One fetch and build at a time per cache (parallel builds of several clones share it).
mkdir -p "$CACHE"
exec 9>"$CACHE/.lock"
flock 9
finish_if_ready

# ---------------------------------------------------------------- newer suites, privately
APT_DIR="$CACHE/apt"
mkdir -p "$APT_DIR/lists/partial" "$APT_DIR/cache/archives/partial" "$DL"
# The archive address comes from the system's own apt configuration (its main suite).
ARCHIVE=$(apt-get indextargets --format '$(REPO_URI) $(SUITE)' | awk '$2 !~ /-/ {print $1; exit}')
[ -n "$ARCHIVE" ] || { log "no Debian archive in the system's apt configuration"; exit 1; }
KEYRING=/usr/share/keyrings/debian-archive-keyring.gpg
cat > "$APT_DIR/sources.list" <<LIST
deb-src [signed-by=$KEYRING] $ARCHIVE trixie main
deb-src [signed-by=$KEYRING] $ARCHIVE forky main
deb [arch=all signed-by=$KEYRING] $ARCHIVE forky main
LIST
APT_OPTS=(
  -o "Dir::Etc::SourceList=$APT_DIR/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o "Dir::State::Lists=$APT_DIR/lists" -o "Dir::Cache=$APT_DIR/cache"
  -o Dir::Etc::Preferences=/dev/null -o Dir::Etc::PreferencesParts=/dev/null
  -o APT::Sandbox::User=root -o Acquire::Languages=none -o Debug::NoLocking=1
)
log "reading the archive's indexes"
apt-get "${APT_OPTS[@]}" -qq update >&2

# The pin when offered, else the newest of its series (SDL: a newer SDL 3 series after 3.2).
# The notes of substitutions are kept for later runs that reuse this build.
NOTES="$CACHE/.notes.$$"
trap 'rm -f "$NOTES" "$NOTES.one"' EXIT
: > "$NOTES"
pick() { # NAME PIN SERIES [NEWER] < index: the version on stdout, a note on stderr and in NOTES
  local status=0
  "$HERE/pick_version.sh" "$@" 2>"$NOTES.one" || status=$?
  cat "$NOTES.one" >&2
  cat "$NOTES.one" >> "$NOTES"
  return $status
}
SDL=$(apt-cache "${APT_OPTS[@]}" showsrc libsdl3 | pick libsdl3 "$SDL_VERSION" 3.2. 3.)
IMGUI=$(apt-cache "${APT_OPTS[@]}" showsrc imgui | pick imgui "$IMGUI_VERSION" 1.92.)
INTER=$(apt-cache "${APT_OPTS[@]}" show fonts-inter-variable | pick fonts-inter-variable "$INTER_VERSION" 4.)
BUILT=$(prefix_for "$SDL" "$IMGUI" "$INTER")
remember_choice() {
  [ "$BUILT" != "$PREFIX" ] || return 0
  { echo "$BUILT"; cat "$NOTES"; } > "$CHOICE.new" && mv "$CHOICE.new" "$CHOICE"
}
if [ -f "$BUILT/.complete" ]; then
  with_notices "$BUILT"
  remember_choice
  echo "$BUILT"
  exit 0
fi

INTER_DEB="$DL/fonts-inter-variable_${INTER//:/%3a}_all.deb"
if [ ! -f "$DL/.fetched-$SDL-$IMGUI-$INTER" ]; then
  log "fetching libsdl3 $SDL, imgui $IMGUI, fonts-inter-variable $INTER"
  (cd "$DL" && apt-get "${APT_OPTS[@]}" -qq source --download-only \
      "libsdl3=$SDL" "imgui=$IMGUI" >&2 \
    && apt-get "${APT_OPTS[@]}" -qq download "fonts-inter-variable=$INTER" >&2)
  touch "$DL/.fetched-$SDL-$IMGUI-$INTER"
fi
# The pinned files are known byte for byte; a substitute is vouched for by the signed index.
check_sha() { # file expected
  local got; got=$(sha256sum "$1" | cut -d' ' -f1)
  [ "$got" = "$2" ] || { log "checksum mismatch for $1: $got"; exit 1; }
}
[ "$SDL" != "$SDL_VERSION" ] || check_sha "$DL/libsdl3_$(upstream "$SDL").orig.tar.xz" "$SDL_ORIG_SHA"
[ "$IMGUI" != "$IMGUI_VERSION" ] || check_sha "$DL/imgui_$(upstream "$IMGUI").orig.tar.xz" "$IMGUI_ORIG_SHA"
[ "$INTER" != "$INTER_VERSION" ] || check_sha "$INTER_DEB" "$INTER_DEB_SHA"

# ---------------------------------------------------------------- unpack and build
WORK="$CACHE/work"
rm -rf "$WORK" "$BUILT"
mkdir -p "$WORK" "$BUILT/share"
log "unpacking"
dpkg-source -q -x --no-check "$DL/libsdl3_$(nover "$SDL").dsc" "$WORK/sdl" >/dev/null
dpkg-source -q -x --no-check "$DL/imgui_$(nover "$IMGUI").dsc" "$WORK/imgui" >/dev/null
mkdir -p "$BUILT/imgui/backends"
cp "$WORK"/imgui/*.h "$WORK"/imgui/imgui*.cpp "$BUILT/imgui/"
cp "$WORK"/imgui/backends/imgui_impl_sdl3.* "$WORK"/imgui/backends/imgui_impl_sdlrenderer3.* \
   "$BUILT/imgui/backends/"
dpkg-deb -x "$INTER_DEB" "$WORK/inter"
find "$WORK/inter" -name InterVariable.ttf -exec cp {} "$BUILT/share/InterVariable.ttf" \;
[ -f "$BUILT/share/InterVariable.ttf" ] || { log "InterVariable.ttf not in the package"; exit 1; }

log "building SDL 3 (about three minutes on two cores)"
sdl_start=$SECONDS
# The features of Debian's own build of this package (X11, Wayland with decorations, PipeWire,
# PulseAudio, ALSA, ...), less tests, examples and JACK. Unlike Debian's, the libraries behind
# them are opened when first used (SDL's default), so --check and --play, which open no window
# and play no sound, start without loading some fifty libraries.
# Static only: the launcher carries SDL inside it, so a built or installed launcher runs
# wherever it is copied, without this cache and without a library beside it. SDL's file names
# (in its assertions) are written relative to its source, so no path of this cache ends up in
# the launcher and two machines build the same bytes.
cmake -S "$WORK/sdl" -B "$WORK/sdl-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$BUILT" -DCMAKE_INSTALL_LIBDIR=lib \
  -DSDL_SHARED=OFF -DSDL_STATIC=ON -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
  -DCMAKE_C_FLAGS="-ffile-prefix-map=$WORK/=" -DCMAKE_CXX_FLAGS="-ffile-prefix-map=$WORK/=" \
  -DSDL_TESTS=OFF -DSDL_EXAMPLES=OFF -DSDL_TEST_LIBRARY=OFF \
  -DSDL_INSTALL_DOCS=OFF -DSDL_DEPS_SHARED=ON -DSDL_X11=ON -DSDL_WAYLAND=ON -DSDL_JACK=OFF \
  -DSDL_OSS=OFF -DSDL_VENDOR_INFO="quorvex-launcher setup" \
  >"$CACHE/sdl-build.log" 2>&1 \
  && cmake --build "$WORK/sdl-build" >>"$CACHE/sdl-build.log" 2>&1 \
  && cmake --install "$WORK/sdl-build" >>"$CACHE/sdl-build.log" 2>&1 \
  || { tail -n 40 "$CACHE/sdl-build.log" >&2; exit 1; }
log "SDL 3 built in $((SECONDS - sdl_start)) s"
copy_notices "$BUILT" "$SDL" "$IMGUI" "$INTER"
rm -rf "$WORK"
touch "$BUILT/.complete"
remember_choice
log "dependencies ready in $BUILT"
echo "$BUILT"
