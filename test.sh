#!/usr/bin/env bash
# Builds Kavelo and runs every test.
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
kavelo_install_packages
kavelo_build
cd "$KAVELO_BUILD"
# A test that hangs fails after three minutes instead of holding up the
# rest (the slowest takes a few seconds).
ctest --output-on-failure -j"$(nproc)" --timeout 180
