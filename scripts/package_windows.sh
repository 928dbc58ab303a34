#!/usr/bin/env bash
# The portable zip for Windows: builds build-windows/ (scripts/windows.sh
# --build) and packs kavelo-cli.exe (static, system DLLs only), kavelo.exe
# with everything it loads, kavelo-demo.exe, README.txt and the licence
# texts into build-windows/kavelo-<version>-windows-x86_64.zip, one folder
# that runs wherever it is unpacked. Prints the zip's path.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KAVELO_WINDOWS_BUILD:-$root/build-windows}"
"$root/scripts/windows.sh" --build >/dev/null

version="$(sed -n 's/^project(Kavelo VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
name="kavelo-$version-windows-x86_64"
stage="$build/package/$name"
rm -rf "$build/package" "$build/$name.zip"
mkdir -p "$stage"

cp "$build/cli/kavelo-cli.exe" "$build/demo/kavelo-demo.exe" "$stage/"
# The window's folder as the build laid it out: the program, Qt's DLLs, the
# runtime they need, plugins, translations and qt.conf.
ui="$build/ui"
cp "$ui/kavelo.exe" "$ui"/*.dll "$ui/qt.conf" "$stage/"
for folder in platforms styles imageformats translations; do
  cp -r "$ui/$folder" "$stage/"
done
x86_64-w64-mingw32-strip "$stage"/*.exe

qt="$(sed -n 's/^Qt6_DIR:PATH=\(.*\)\/lib\/cmake\/Qt6$/\1/p' "$build/CMakeCache.txt")"
mkdir -p "$stage/licences"
cp "$qt/LICENSES/LGPL-3.0-only.txt" "$qt/LICENSES/GPL-3.0-only.txt" "$stage/licences/"
cp "$root/scripts/windows/THIRD-PARTY.txt" "$stage/licences/"
sed "s/@VERSION@/$version/g" "$root/scripts/windows/README.txt" >"$stage/README.txt"
# Windows editors expect CR LF.
sed -i 's/$/\r/' "$stage/README.txt" "$stage/licences/THIRD-PARTY.txt"

(cd "$build/package" && cmake -E tar cf "$build/$name.zip" --format=zip "$name")
echo "$build/$name.zip"
