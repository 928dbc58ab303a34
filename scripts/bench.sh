#!/usr/bin/env bash
# Runs the benchmarks and prints every figure and every ratio of one run.
# Build first with ./test.sh (or any build into build/).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KAVELO_BUILD:-$root/build}"
if [ ! -x "$build/bench/kavelo-bench" ]; then
  source "$root/scripts/setup.sh"
  kavelo_install_packages
  kavelo_build
fi
"$build/bench/kavelo-bench" --benchmark_color=false "$@"
