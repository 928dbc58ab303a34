#!/usr/bin/env bash
# Builds the tests of the archive, export and command-line libraries (not
# the window's) with ThreadSanitizer into build-tsan/ and runs them: reads
# from several threads, batches on several threads, the listing and the
# filtered exports. Then the window's tests that start threads (label
# "threads": the thumbnail grid, the pages' batches and listings, another
# folder applied while they run) in build-tsan-ui/, with Qt's own libraries
# (not instrumented) suppressed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KAVELO_TSAN_BUILD:-$root/build-tsan}"
source "$root/scripts/setup.sh"
kavelo_install_packages

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
  -DKAVELO_BUILD_UI=OFF -DKAVELO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"

export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
cd "$build"
# The damaged-installation tests run kavelo-cli under a limit on its address
# space, which ThreadSanitizer's shadow memory cannot fit in: it stops
# before main. They run on one thread and are covered by the other builds.
ctest --output-on-failure -j"$(nproc)" -E '^DamagedInstallationTest\.'


ui_build="${KAVELO_TSAN_UI_BUILD:-$root/build-tsan-ui}"
cmake -S "$root" -B "$ui_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" -DKAVELO_BUILD_BENCH=OFF >/dev/null
cmake --build "$ui_build" -j"$(nproc)"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/tsan_qt.supp"
cd "$ui_build"
ctest --output-on-failure -j"$(nproc)" -L threads
