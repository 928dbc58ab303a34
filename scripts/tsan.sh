#!/usr/bin/env bash
# Builds with ThreadSanitizer into build-tsan/ only the tests that start
# threads (ctest label "threads": reads from several threads, batches on
# several threads, the listing, the browse page's grid, listings and
# batches, and another folder applied while thumbnails and a batch run) and
# the tests of the libraries below the window (label "library"), and runs
# them. Qt's own libraries are not instrumented: what is reported inside
# them alone is suppressed (tests/tsan_qt.supp).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KAVELO_TSAN_BUILD:-$root/build-tsan}"
source "$root/scripts/setup.sh"
kavelo_install_packages

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
  -DKAVELO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target kavelo_tsan_tests

export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/tsan_qt.supp"
cd "$build"
# The damaged-installation tests run kavelo-cli under a limit on its address
# space, which ThreadSanitizer's shadow memory cannot fit in: it stops
# before main. They run on one thread and are covered by the other builds.
ctest --output-on-failure -j"$(nproc)" --timeout 180 -L '^(threads|library)$' -E '^DamagedInstallationTest\.'
