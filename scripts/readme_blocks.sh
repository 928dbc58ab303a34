#!/usr/bin/env bash
# Runs every command of the README's code blocks, as written, from the
# project folder, so that the README cannot drift from what Kavelo does.
# Build first (./test.sh). Commands that CI runs by itself (the test suite,
# the sanitizer build, the fuzzers) are only checked to exist: running them
# from here would run them twice, or for hours.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

# Without a display ./run.sh exports instead of opening the window.
unset DISPLAY WAYLAND_DISPLAY

ran_by_ci=(./test.sh scripts/sanitize.sh scripts/tsan.sh scripts/fuzz.sh scripts/windows.sh "scripts/package.sh --windows")
# The window runs on Qt's offscreen platform; a window still open after a
# few seconds has started well.
window_seconds=5

# Blocks fenced with ``` alone, ```sh or ```bash are commands; blocks that
# name another language (```text for usage and output, ```json) are shown,
# not run.
commands=()
in_block=0
pending=""
while IFS= read -r line || [ -n "$line" ]; do
  if [[ "$line" == '```'* ]]; then
    if [ "$in_block" -eq 0 ]; then
      case "${line#\`\`\`}" in
        "" | sh | bash) in_block=1 ;;
        *) in_block=2 ;;
      esac
    else
      in_block=0
    fi
    continue
  fi
  [ "$in_block" -eq 1 ] || continue
  line="${line%%#*}"                       # comments, whole or trailing
  [[ "$line" =~ ^[[:space:]]*$ ]] && [ -z "$pending" ] && continue
  if [[ "$line" == *\\ ]]; then
    pending+="${line%\\} "
    continue
  fi
  commands+=("$pending$line")
  pending=""
done <README.md

failed=0
passed=0
for command in "${commands[@]}"; do
  read -r program _ <<<"$command"
  skip=0
  for p in "${ran_by_ci[@]}"; do [ "$program" = "$p" ] || [ "${command%% }" = "$p" ] && skip=1; done
  if [ "$skip" -eq 1 ]; then
    if [ -x "$program" ]; then
      echo "-- $command  (run by CI itself; exists)"
      passed=$((passed + 1))
    else
      echo "FAILED: $program is not there" >&2
      failed=$((failed + 1))
    fi
    continue
  fi
  # The benchmarks run as a smoke run: every benchmark once, briefly; their
  # figures come from full runs by hand.
  if [ "$program" = scripts/bench.sh ]; then
    command+=" --benchmark_min_time=0.001"
  fi
  echo "-- $command"
  status=0
  if [[ "$program" == */ui/kavelo ]]; then
    QT_QPA_PLATFORM=offscreen timeout "$window_seconds" bash -c "$command" >/tmp/kavelo-readme-block.log 2>&1 || status=$?
    [ "$status" -eq 124 ] && status=0
  else
    bash -euo pipefail -c "$command" >/tmp/kavelo-readme-block.log 2>&1 || status=$?
  fi
  if [ "$status" -eq 0 ]; then
    passed=$((passed + 1))
  else
    echo "FAILED (exit $status): $command" >&2
    tail -20 /tmp/kavelo-readme-block.log >&2
    failed=$((failed + 1))
  fi
done
rm -rf out
echo "README: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
