# SPDX-License-Identifier: MIT
# Sourced by the fuzz scripts: builds fuzz targets from the real core in a build of their own,
# with clang, AddressSanitizer and UndefinedBehaviorSanitizer (the CMake option QUORVEX_FUZZ).
#   fuzz_build NAME WORK TARGET...     builds into WORK/build; NAME only labels the message
fuzz_build() {
  local name=$1 work=$2; shift 2
  local root; root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  local cxx=${CXX_FUZZ:-clang++-14} cc=${CC_FUZZ:-clang-14}
  if ! command -v "$cxx" >/dev/null || ! "$cxx" -print-file-name=libclang_rt.fuzzer-x86_64.a | grep -q /; then
    local sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get install -y -qq --no-install-recommends clang-14 libclang-rt-14-dev >&2
  fi
  local deps; deps=$("$root/tools/setup.sh" | tail -n1)
  echo "$name: building" >&2
  cmake -S "$root" -B "$work/build" -G Ninja -DQUORVEX_DEPS="$deps" -DQUORVEX_FUZZ=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
    -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$work/build" --target "$@" >/dev/null
}

# Runs a built target and says whether anything was found (status 1 then).
#   fuzz_run NAME WORK CORPUS SEEDS CRASHES RUNS [libFuzzer option...]
fuzz_run() {
  local name=$1 work=$2 corpus=$3 seeds=$4 crashes=$5 runs=$6; shift 6
  echo "$name: $runs runs" >&2
  (cd "$work" && "$work/build/bin/$name" -runs="$runs" -rss_limit_mb=2048 \
    -artifact_prefix="$crashes/" -print_final_stats=1 "$@" "$corpus" "$seeds" 2>&1) | \
    tee "$work/$name.log" | grep -E "^#[0-9]+ +(INITED|DONE)|stat::|ERROR|SUMMARY" || true
  if ls "$crashes"/* >/dev/null 2>&1; then
    echo "$name: findings in $crashes" >&2
    return 1
  fi
  echo "$name: nothing found" >&2
}

# Sets and exports FUZZ_TMP, where targets write their files for each run: tmpfs when there is
# one (microseconds a run instead of milliseconds), else WORK/tmp.
#   fuzz_tmp WORK
fuzz_tmp() {
  mkdir -p "$1/tmp"
  FUZZ_TMP=$1/tmp
  if [ -d /dev/shm ] && [ -w /dev/shm ]; then FUZZ_TMP=/dev/shm; fi
  export FUZZ_TMP
}
