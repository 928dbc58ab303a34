#!/usr/bin/env bash
# Installs the Debian packages the build needs (when missing), then
# configures and builds into build/. Sourced by run.sh and test.sh.
set -euo pipefail

KAVELO_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
KAVELO_BUILD="${KAVELO_BUILD:-$KAVELO_ROOT/build}"

kavelo_packages=(
  g++ cmake ninja-build pkg-config ccache
  libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev libgif-dev
  zlib1g-dev libdeflate-dev libpng-dev nlohmann-json3-dev libssl-dev libxxhash-dev
  qt6-base-dev qt6-qpa-plugins libgl-dev fonts-wqy-microhei xvfb xauth
  desktop-file-utils appstream opencc
  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
)

# The Windows build (scripts/windows.sh) adds these; ./test.sh alone never
# installs a cross compiler or wine.
kavelo_windows_packages=(
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64
  googletest qt6-base-dev-tools qt6-l10n-tools qt6-translations-l10n imagemagick
)

# Every build compiles through ccache, into a cache folder that outlives the
# clone (CI clones afresh each run); paths below the project root are
# hashed relative to it, so that a clone in another folder hits the cache.
export CMAKE_CXX_COMPILER_LAUNCHER="${CMAKE_CXX_COMPILER_LAUNCHER-ccache}"
export CMAKE_C_COMPILER_LAUNCHER="${CMAKE_C_COMPILER_LAUNCHER-ccache}"
export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/kavelo/ccache}"
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$KAVELO_ROOT}"
# Objects with debug information name the folder they were compiled in, and
# ccache keeps them apart by that folder unless told not to: a clone
# elsewhere then found nothing in the cache. Line tables that name the
# first clone's folder are good enough for CI's reports.
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR-1}"
# Precompiled headers are used by the tests; ccache needs these to cache
# their users.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"

kavelo_install_packages() {
  local missing=()
  for p in "${kavelo_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing Debian packages: ${missing[*]}" >&2
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    # The package manager's progress goes to a log, shown only on failure.
    local log
    log="$(mktemp)"
    if ! { $sudo apt-get update -qq &&
      DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
      cat "$log" >&2
      rm -f "$log"
      return 1
    fi
    rm -f "$log"
  fi
}

kavelo_build() {
  # The default preset (Ninja, RelWithDebInfo), or the one KAVELO_PRESET
  # names (CI: ci, every warning an error); KAVELO_BUILD may name another
  # folder.
  (cd "$KAVELO_ROOT" && cmake --preset "${KAVELO_PRESET:-default}" -B "$KAVELO_BUILD" "$@" >/dev/null)
  cmake --build "$KAVELO_BUILD" -j"$(nproc)"
}
