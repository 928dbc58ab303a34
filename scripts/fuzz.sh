#!/usr/bin/env bash
# Fuzzes every target with AddressSanitizer and UndefinedBehaviorSanitizer.
#   scripts/fuzz.sh SECONDS    fuzz each target that long, adding new inputs
#                              to its corpus; stops at the first finding
#   scripts/fuzz.sh --replay   run each target once over its stored corpus,
#                              built without libFuzzer in the sanitizer
#                              build (build-sanitize/, gcc), as CI does
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

if [ "${1:-}" = "--replay" ]; then
  source "$root/scripts/setup.sh"
  kavelo_install_packages
  cmake --preset sanitize -S "$root" >/dev/null
  cmake --build "$root/build-sanitize" -j"$(nproc)" --target kavelo_fuzz_targets
  cd "$root/build-sanitize"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  ctest --output-on-failure -j"$(nproc)" --timeout 180 -L '^fuzz$'
  exit 0
fi

build="${KAVELO_FUZZ_BUILD:-$root/build-fuzz}"
corpus="$root/fuzz/corpus"

source "$root/scripts/setup.sh"
kavelo_packages+=(clang-14 libclang-rt-14-dev)
kavelo_install_packages

flags="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all -fno-omit-frame-pointer -g -O1"
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="$flags" \
  -DKAVELO_BUILD_FUZZ=ON -DKAVELO_BUILD_UI=OFF -DKAVELO_BUILD_TESTS=OFF -DKAVELO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target kavelo_fuzz_targets kavelo-fuzz-seeds >/dev/null

targets=()
for t in "$build"/fuzz/*_fuzz; do targets+=("$(basename "$t")"); done

if [ ! -d "$corpus/${targets[0]}" ]; then
  "$build/fuzz/kavelo-fuzz-seeds" "$corpus"
fi

export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mode="${1:-60}"
log="$build/fuzz.log"
for t in "${targets[@]}"; do
  mkdir -p "$corpus/$t"
  common=(-rss_limit_mb=2048 -malloc_limit_mb=512 -timeout=10)
  if [ "$mode" = "--replay" ]; then
    echo "== $t: replaying $(ls "$corpus/$t" | wc -l) stored inputs"
    args=(-runs=0)
  else
    echo "== $t: fuzzing for $mode s"
    args=(-max_total_time="$mode" -print_final_stats=1 -artifact_prefix="$corpus/$t/crash-")
  fi
  set +e
  "$build/fuzz/$t" "${common[@]}" "${args[@]}" "$corpus/$t" >"$log" 2>&1
  status=$?
  set -e
  grep -E '^(stat::number_of_executed_units|#[0-9]+[[:space:]]+DONE|Test unit written)' "$log" || true
  if [ $status -ne 0 ]; then
    tail -n 60 "$log"
    echo "finding in $t"
    exit 1
  fi
done
echo "fuzzing done"
