#!/usr/bin/env bash
# Builds Kavelo, writes the sample game installation and shows it: in the
# window when a display is there, otherwise through kavelo-cli.
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
kavelo_install_packages
kavelo_build

sample="$KAVELO_BUILD/sample-game"
if [ ! -d "$sample/BIN" ]; then
  "$KAVELO_BUILD/demo/kavelo-demo" "$sample" >/dev/null
fi

echo "Sample game folder: $sample"
"$KAVELO_BUILD/cli/kavelo-cli" info "$sample"
