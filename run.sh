#!/usr/bin/env bash
# Builds Kavelo, writes the sample game installation (once) and shows it: in
# the Kavelo window when a display is there, otherwise by exporting its first
# pictures and animations with kavelo-cli.
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
kavelo_install_packages
kavelo_build

sample="$KAVELO_BUILD/sample-game"
if [ ! -d "$sample/BIN" ]; then
  "$KAVELO_BUILD/demo/kavelo-demo" "$sample" >/dev/null
fi

# Kavelo keeps its one setting, the game folder, in Kavelo.ini of the folder
# it runs in: a working folder of its own, pointed at the sample.
work="$KAVELO_BUILD/run"
mkdir -p "$work"
printf '%s/\r\n' "$sample" >"$work/Kavelo.ini"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x "$KAVELO_BUILD/ui/kavelo" ]; then
  echo "Opening Kavelo on the sample game folder $sample"
  cd "$work"
  exec "$KAVELO_BUILD/ui/kavelo"
fi

cli="$KAVELO_BUILD/cli/kavelo-cli"
out="$KAVELO_BUILD/sample-export"
rm -rf "$out"
mkdir -p "$out/bmp" "$out/gif" "$out/animations"
echo "No display: showing the sample game folder with kavelo-cli."
echo
"$cli" info "$sample"
echo
"$cli" export-pictures "$sample" --dataset 0 --from 0 --count 12 --out "$out/bmp"
"$cli" export-pictures "$sample" --dataset 2 --from 0 --count 12 --gif --out "$out/gif"
"$cli" export-animations "$sample" --dataset 0 --from 0 --count all --direction 0 --action 1 --out "$out/animations"
"$cli" export-animations "$sample" --dataset 2 --from 0 --count all --direction 6 --action 5 --out "$out/animations"
echo
echo "Exported pictures and animations are in $out"
