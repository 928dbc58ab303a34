#!/usr/bin/env bash
# Checks the portable Windows zip as a user gets it: unpacked into an empty
# folder, its kavelo-cli.exe (under wine) exports the whole sample game
# byte for byte as the Linux build does, and the window starts on the
# sample. Prints both export times and their ratio. Needs ./test.sh's
# build/ and scripts/package.sh --windows first.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
linux="${KAVELO_BUILD:-$root/build}"
version="$(sed -n 's/^project(Kavelo VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
zip="$root/build-windows/kavelo-$version-windows-x86_64.zip"
cache="${KAVELO_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kavelo}"
export WINEPREFIX="${WINEPREFIX:-$cache/wine}" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver -p >/dev/null 2>&1 || true

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip")
app="$work/unpacked/kavelo-$version-windows-x86_64"
before="$(cd "$app" && find . -type f | sort)"

"$linux/demo/kavelo-demo" "$work/sample game" >/dev/null
# Every picture and every animation of every edition, in each program's
# own output folder. A batch stops at a damaged item (the sample has some
# on purpose): the next batch starts after it, so that both programs must
# also fail at the same items.
export_from() {
  local run="$1" out="$2" command="$3" set="$4"
  shift 4
  local from=0 failed
  while :; do
    if $run "$command" "$work/sample game" --lang en --dataset "$set" --from "$from" --count all --jobs 1 "$@" \
      --out "$out/$command-$set" >/dev/null 2>"$out/stop.txt"; then
      return 0
    fi
    failed="$(sed -n 's/^Error saving [a-z]* \[\([0-9]*\)\].*/\1/p' "$out/stop.txt" | head -n 1)"
    [ -n "$failed" ] || { cat "$out/stop.txt" >&2; return 1; }
    echo "$command $set: stopped at $failed" >>"$out/stops.txt"
    from=$((failed + 1))
  done
}
export_all() {
  local run="$1" out="$2"
  mkdir -p "$out"
  for set in 0 1 2 3; do
    export_from "$run" "$out" export-pictures "$set"
    export_from "$run" "$out" export-animations "$set" --direction 0 --action 1
  done
  rm -f "$out/stop.txt"
}
t0=$(date +%s.%N)
export_all "$linux/cli/kavelo-cli" "$work/linux"
t1=$(date +%s.%N)
export_all "wine $app/kavelo-cli.exe" "$work/windows"
t2=$(date +%s.%N)

if ! diff -r "$work/linux" "$work/windows" >/dev/null; then
  diff -rq "$work/linux" "$work/windows" | head -20 >&2
  echo "FAILED: the Windows export differs from the Linux one" >&2
  exit 1
fi
files=$(find "$work/linux" -type f | wc -l)
[ "$files" -gt 0 ] || { echo "FAILED: nothing was exported" >&2; exit 1; }
after="$(cd "$app" && find . -type f | sort)"
[ "$before" = "$after" ] || { echo "FAILED: the programs wrote into their own folder" >&2; exit 1; }
# The window from the zip on the sample game, on a virtual display: still
# running after a few seconds, and a screenshot of it for a person to see.
shot="${KAVELO_WINDOW_SHOT:-$root/build-windows/kavelo-window.png}"
mkdir -p "$work/run"
printf '%s\\\r\n' "$(winepath -w "$work/sample game")" >"$work/run/Kavelo.ini"
cat >"$work/window.sh" <<WINDOW
wineserver -k >/dev/null 2>&1 || true  # a wine desktop started without this display
cd "$work/run"
wine "$app/kavelo.exe" --lang en --page pictures >"$work/window.log" 2>&1 &
pid=\$!
sleep 12
kill -0 \$pid || { echo "FAILED: kavelo.exe ended at once" >&2; cat "$work/window.log" >&2; exit 1; }
import -window root "$shot"
kill \$pid
wineserver -k >/dev/null 2>&1 || true
WINDOW
xvfb-run -a -s "-screen 0 1280x900x24" bash "$work/window.sh"
echo "window: started on the sample game; screenshot in $shot"
after_window="$(cd "$app" && find . -type f | sort)"
[ "$before" = "$after_window" ] || { echo "FAILED: the window wrote into its own folder" >&2; exit 1; }

awk -v t0="$t0" -v t1="$t1" -v t2="$t2" -v n="$files" 'BEGIN {
  l = t1 - t0; w = t2 - t1
  printf "zip: %d files exported byte-identically; Linux %.2f s, kavelo-cli.exe under wine %.2f s, ratio %.2f\n", n, l, w, w / l }'
