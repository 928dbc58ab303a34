#!/usr/bin/env bash
# Builds Kavelo and runs every test.
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
kavelo_install_packages
kavelo_build
cd "$KAVELO_BUILD"
ctest --output-on-failure -j"$(nproc)"
