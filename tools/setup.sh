#!/usr/bin/env bash
# Prepares a Debian 12 machine to build and test the launcher:
#   - installs the Debian packages the build and the tests use (only the missing ones);
#   - fetches SDL 3, Dear ImGui and the Inter font from newer Debian suites with apt-get
#     on a private source list and private state folders (the system's apt setup is never
#     changed), checks their SHA-256, and builds SDL 3 into a per-user cache keyed by version.
# Idempotent: a second run finds everything in place and takes a few seconds.
# Prints the dependency prefix on its last line (read by the Makefile).
set -euo pipefail

SDL_VERSION=3.2.10+ds-1
IMGUI_VERSION=1.92.2b+ds-1
INTER_VERSION=4.1+ds1-4
SDL_ORIG_SHA=dede2b1f08d2a7c6c5ec558258de75c846c5e3ea5e5687f8b2f9d896c8467335
IMGUI_ORIG_SHA=e7bd201d56b5ee90d24d5dac85e5c12f98bdb95410252a62d27b7f89e4566d48
INTER_DEB_SHA=294d2f31de9e06319b2cc4996d7918321aa7add4111aa947cf44bc0ad9c2c076

USER_HOME=${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}
CACHE="${XDG_CACHE_HOME:-$USER_HOME/.cache}/quorvex-launcher"
# Bump when the way the dependencies are built changes, so old caches are not reused.
BUILD_RECIPE=2
PREFIX="$CACHE/deps-sdl${SDL_VERSION}-imgui${IMGUI_VERSION}-inter${INTER_VERSION}-r${BUILD_RECIPE}"

log() { printf 'setup: %s\n' "$*" >&2; }

# ---------------------------------------------------------------- Debian 12 packages
PACKAGES=(
  # build
  cmake ninja-build g++ pkg-config make libgtest-dev zlib1g-dev libpng-dev
  python3 python3-fonttools dpkg-dev xz-utils ca-certificates debian-archive-keyring
  # SDL 3 build dependencies that Debian 12 has
  libasound2-dev libdbus-1-dev libdecor-0-dev libdrm-dev libegl-dev libgbm-dev libgl-dev
  libgles-dev libibus-1.0-dev libpipewire-0.3-dev libpulse-dev libsndio-dev libudev-dev
  libusb-1.0-0-dev libvulkan-dev libwayland-dev libx11-dev libxcursor-dev libxext-dev
  libxfixes-dev libxi-dev libxkbcommon-dev libxrandr-dev libxrender-dev libxss-dev
  libxtst-dev wayland-protocols libjack-jackd2-dev libxinerama-dev libxt-dev libxv-dev
  libxxf86vm-dev liburing-dev fcitx-libs-dev
  # window tests: a real X server with software OpenGL, a private session bus and a stand-in
  # settings portal
  xvfb xauth libgl1-mesa-dri libglx-mesa0 dbus dbus-bin python3-dbus python3-gi gir1.2-glib-2.0 libglib2.0-bin
  desktop-file-utils  # desktop-file-validate, which the tests run on every entry written
)
missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  log "installing ${missing[*]}"
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  mkdir -p "$CACHE"
  { $SUDO apt-get update -qq \
    && DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
  } >"$CACHE/apt-install.log" 2>&1 || { cat "$CACHE/apt-install.log" >&2; exit 1; }
fi

if [ -f "$PREFIX/.complete" ]; then
  echo "$PREFIX"
  exit 0
fi

# One fetch and build at a time per cache (parallel builds of several clones share it).
mkdir -p "$CACHE"
exec 9>"$CACHE/.lock"
flock 9
if [ -f "$PREFIX/.complete" ]; then
  echo "$PREFIX"
  exit 0
fi

# ---------------------------------------------------------------- newer suites, privately
APT_DIR="$CACHE/apt"
DL="$CACHE/downloads"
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
check_sha() { # file expected
  local got; got=$(sha256sum "$1" | cut -d' ' -f1)
  [ "$got" = "$2" ] || { log "checksum mismatch for $1: $got"; exit 1; }
}
if [ ! -f "$DL/.fetched-$SDL_VERSION-$IMGUI_VERSION-$INTER_VERSION" ]; then
  log "fetching libsdl3 $SDL_VERSION, imgui $IMGUI_VERSION, fonts-inter-variable $INTER_VERSION"
  apt-get "${APT_OPTS[@]}" -qq update >&2
  (cd "$DL" && apt-get "${APT_OPTS[@]}" -qq source --download-only \
      "libsdl3=$SDL_VERSION" "imgui=$IMGUI_VERSION" >&2 \
    && apt-get "${APT_OPTS[@]}" -qq download "fonts-inter-variable=$INTER_VERSION" >&2)
  touch "$DL/.fetched-$SDL_VERSION-$IMGUI_VERSION-$INTER_VERSION"
fi
check_sha "$DL/libsdl3_${SDL_VERSION%-*}.orig.tar.xz" "$SDL_ORIG_SHA"
check_sha "$DL/imgui_${IMGUI_VERSION%-*}.orig.tar.xz" "$IMGUI_ORIG_SHA"
check_sha "$DL/fonts-inter-variable_${INTER_VERSION}_all.deb" "$INTER_DEB_SHA"

# ---------------------------------------------------------------- unpack and build
WORK="$CACHE/work"
rm -rf "$WORK" "$PREFIX"
mkdir -p "$WORK" "$PREFIX/share"
log "unpacking"
dpkg-source -q -x --no-check "$DL/libsdl3_${SDL_VERSION}.dsc" "$WORK/sdl" >/dev/null
dpkg-source -q -x --no-check "$DL/imgui_${IMGUI_VERSION}.dsc" "$WORK/imgui" >/dev/null
mkdir -p "$PREFIX/imgui/backends"
cp "$WORK"/imgui/*.h "$WORK"/imgui/imgui*.cpp "$PREFIX/imgui/"
cp "$WORK"/imgui/backends/imgui_impl_sdl3.* "$WORK"/imgui/backends/imgui_impl_sdlrenderer3.* \
   "$PREFIX/imgui/backends/"
dpkg-deb -x "$DL/fonts-inter-variable_${INTER_VERSION}_all.deb" "$WORK/inter"
find "$WORK/inter" -name InterVariable.ttf -exec cp {} "$PREFIX/share/InterVariable.ttf" \;
[ -f "$PREFIX/share/InterVariable.ttf" ] || { log "InterVariable.ttf not in the package"; exit 1; }

log "building SDL 3 (about a minute and a half)"
# The features of Debian's own build of this package (X11, Wayland with decorations, PipeWire,
# PulseAudio, ALSA, ...), less tests, examples and JACK. Unlike Debian's, the libraries behind
# them are opened when first used (SDL's default), so --check and --play, which open no window
# and play no sound, start without loading some fifty libraries.
cmake -S "$WORK/sdl" -B "$WORK/sdl-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_INSTALL_LIBDIR=lib \
  -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TESTS=OFF -DSDL_EXAMPLES=OFF -DSDL_TEST_LIBRARY=OFF \
  -DSDL_INSTALL_DOCS=OFF -DSDL_DEPS_SHARED=ON -DSDL_X11=ON -DSDL_WAYLAND=ON -DSDL_JACK=OFF \
  -DSDL_OSS=OFF -DSDL_RPATH=OFF -DSDL_VENDOR_INFO="quorvex-launcher setup" \
  >"$CACHE/sdl-build.log" 2>&1 \
  && cmake --build "$WORK/sdl-build" >>"$CACHE/sdl-build.log" 2>&1 \
  && cmake --install "$WORK/sdl-build" >>"$CACHE/sdl-build.log" 2>&1 \
  || { tail -n 40 "$CACHE/sdl-build.log" >&2; exit 1; }
rm -rf "$WORK"
touch "$PREFIX/.complete"
log "dependencies ready in $PREFIX"
echo "$PREFIX"
