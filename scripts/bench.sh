#!/usr/bin/env bash
# Runs the benchmarks and prints every figure and every ratio of one run,
# the summary as Markdown tables at the end. Build first with ./test.sh (or
# any build into build/; KAVELO_BUILD names another build folder).
# Extra arguments go to the benchmark program, e.g. --benchmark_filter=Lzw.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KAVELO_BUILD:-$root/build}"
if [ ! -x "$build/bench/kavelo-bench" ]; then
  source "$root/scripts/setup.sh"
  kavelo_install_packages
  kavelo_build
fi
"$build/bench/kavelo-bench" --benchmark_color=false "$@"
# Putting pictures back.
"$build/bench/kavelo-import-bench" --benchmark_color=false "$@"
# The picture view, headless; only when the window was built.
if [ -x "$build/bench/kavelo-view-bench" ]; then
  "$build/bench/kavelo-view-bench" --benchmark_color=false "$@"
fi
# The browse page on large editions, headless; only when the window was built.
if [ -x "$build/bench/kavelo-browse-bench" ]; then
  "$build/bench/kavelo-browse-bench" --benchmark_color=false "$@"
fi
# The window's batch export against kavelo-cli's, and the window's start-up.
if [ -x "$build/bench/kavelo-window-batch-bench" ]; then
  "$build/bench/kavelo-window-batch-bench" --benchmark_color=false "$@"
fi
