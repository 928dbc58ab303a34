#!/usr/bin/env bash
# Builds the whole suite with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-sanitize/ and runs every test there; the fuzz targets' corpus
# replay, built in the same tree, is left to scripts/fuzz.sh --replay.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/setup.sh"
kavelo_install_packages

cmake --preset sanitize -S "$root" >/dev/null
cmake --build "$root/build-sanitize" -j"$(nproc)"

# Qt and fontconfig keep caches for the life of the process; their one-off
# allocations are not leaks of ours.
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$root/build-sanitize"
ctest --output-on-failure -j"$(nproc)" --timeout 180 -LE '^fuzz$'
