#!/usr/bin/env bash
# Cross-builds Kavelo for Windows x86-64 into build-windows/ with mingw-w64
# and runs its tests under wine (ctest starts every test program through
# wine). The window is built with the Qt toolkit for mingw-w64: the shared
# copy at ../shared/toolkits/qt6-mingw beside the project when there is one,
# else KAVELO_QT_MINGW, else the cache folder, which
# scripts/build-qt6-mingw.sh fills (an hour or two, once).
#   scripts/windows.sh             build and run every test
#   scripts/windows.sh --build     build only
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KAVELO_WINDOWS_BUILD:-$root/build-windows}"
source "$root/scripts/setup.sh"
kavelo_packages+=("${kavelo_windows_packages[@]}")
kavelo_install_packages

cache="${KAVELO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kavelo}"
qt="${KAVELO_QT_MINGW:-}"
if [ -z "$qt" ]; then
  for candidate in "$root/../shared/toolkits/qt6-mingw" "$cache/qt6-mingw"; do
    if [ -f "$candidate/lib/cmake/Qt6/Qt6Config.cmake" ]; then
      qt="$(cd "$candidate" && pwd)"
      break
    fi
  done
fi
if [ -z "$qt" ]; then
  echo "No Qt for mingw-w64 found: building it into $cache/qt6-mingw (an hour or two, once)" >&2
  "$root/scripts/build-qt6-mingw.sh" "$cache/qt6-mingw" "$cache/qt6-mingw-work"
  qt="$cache/qt6-mingw"
fi

# libpng (the import reads PNG files with it) and giflib (the tests read
# GIF files back with it), built once from Debian's source.
image_libs="$cache/image-libs-mingw"
"$root/scripts/build-image-libs-mingw.sh" "$image_libs" "$cache/image-libs-mingw-work"

# One wine prefix for all the tests, made once; a wineserver kept running
# (-p) saves starting one for every test program.
export WINEPREFIX="${WINEPREFIX:-$cache/wine}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=" # no Mono or Gecko installer dialogs
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot --init >/dev/null 2>&1 || true
  wineserver -w
fi
wineserver -p >/dev/null 2>&1 || true
# The window's tests find Qt's DLLs and plugins in the toolkit.
WINEPATH="$(winepath -w "$qt/bin")"
QT_PLUGIN_PATH="$(winepath -w "$qt/plugins")"
export WINEPATH QT_PLUGIN_PATH

(cd "$root" && cmake --preset windows -B "$build" -DCMAKE_PREFIX_PATH="$qt;$image_libs" >/dev/null)
cmake --build "$build" -j"$(nproc)"
[ "${1:-}" = "--build" ] && exit 0

cd "$build"
# Now and then wine fails to start a program (it does not find Qt's DLLs,
# and the test "fails" in no time), or a program never ends, though the
# same test passes in seconds on the next run: a test that fails runs
# again, up to three times, and one that runs longer than three minutes
# (the slowest takes about 25 s) is stopped and counts as failed. ctest's
# output still shows every failure.
ctest --output-on-failure -j"$(nproc)" --timeout 180 --repeat until-pass:3
