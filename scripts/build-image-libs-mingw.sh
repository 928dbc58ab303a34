#!/usr/bin/env bash
# Builds libpng and giflib for Windows x86-64 with mingw-w64 from Debian's
# own source packages, as static libraries installed into PREFIX: Debian
# packages neither for mingw-w64. libpng is what the import reads PNG files
# with; giflib only reads the exported GIF files back in the tests.
#   scripts/build-image-libs-mingw.sh PREFIX [WORKDIR]
# A second run with the same PREFIX does nothing.
set -euo pipefail
prefix="$1"
work="${2:-$prefix-work}"
[ -f "$prefix/lib/libpng.a" ] && [ -f "$prefix/lib/libgif.a" ] && exit 0
mkdir -p "$prefix" "$work"
prefix="$(cd "$prefix" && pwd)"
work="$(cd "$work" && pwd)"

# Source packages through a private apt state, so that the machine's own
# sources stay as they are.
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/apt/sources"
for src in /etc/apt/sources.list.d/*.sources; do
  sed -e 's/^Types: deb$/Types: deb-src/' -e '/^#/d' "$src"
  echo
done > "$work/apt/sources/src.sources"
apt_opts=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$work/apt/sources"
          -o Dir::State::Lists="$work/apt/lists" -o Dir::Cache="$work/apt/cache")
apt-get "${apt_opts[@]}" update -q >/dev/null

# Unpacks a source package into WORK and prints its folder. The newest
# version listed may be missing from the mirror: each listed version is
# tried in turn.
fetch() {
  local package="$1" pattern="$2" dir version
  dir=$(find "$work" -maxdepth 1 -type d -name "$pattern" | head -n 1)
  if [ -z "$dir" ]; then
    for version in $(apt-cache "${apt_opts[@]}" showsrc "$package" | sed -n 's/^Version: //p'); do
      (cd "$work" && apt-get "${apt_opts[@]}" source -q "$package=$version" >/dev/null 2>&1) || true
      dir=$(find "$work" -maxdepth 1 -type d -name "$pattern" | head -n 1)
      [ -n "$dir" ] && break
    done
  fi
  [ -n "$dir" ] || { echo "could not unpack Debian's source of $package" >&2; return 1; }
  echo "$dir"
}

png_source=$(fetch libpng1.6 'libpng1.6-*')
cmake -S "$png_source" -B "$work/png-build" -G Ninja \
  -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_C_COMPILER=x86_64-w64-mingw32-gcc-posix \
  -DCMAKE_RC_COMPILER=x86_64-w64-mingw32-windres \
  -DCMAKE_FIND_ROOT_PATH=/usr/x86_64-w64-mingw32 -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY \
  -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_PROGRAM=NEVER \
  -DZLIB_USE_STATIC_LIBS=ON -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_EXECUTABLES=ON \
  >/dev/null
cmake --build "$work/png-build" >/dev/null
cmake --install "$work/png-build" >/dev/null

# giflib has a plain makefile for Unix: its library's few files are
# compiled here directly.
gif_source=$(fetch giflib 'giflib-*')
mkdir -p "$work/gif-build" "$prefix/include" "$prefix/lib"
objects=()
for file in dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray quantize; do
  [ -f "$gif_source/$file.c" ] || continue
  x86_64-w64-mingw32-gcc-posix -O2 -c "$gif_source/$file.c" -I"$gif_source" -o "$work/gif-build/$file.o"
  objects+=("$work/gif-build/$file.o")
done
rm -f "$prefix/lib/libgif.a"
x86_64-w64-mingw32-ar rcs "$prefix/lib/libgif.a" "${objects[@]}"
cp "$gif_source/gif_lib.h" "$prefix/include/"
echo "libpng and giflib for mingw-w64 are in $prefix"
