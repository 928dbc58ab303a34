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

ran_by_ci=(./test.sh scripts/sanitize.sh scripts/fuzz.sh)

commands=()
in_block=0
pending=""
while IFS= read -r line || [ -n "$line" ]; do
  if [[ "$line" == '```'* ]]; then
    in_block=$((1 - in_block))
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
  for p in "${ran_by_ci[@]}"; do [ "$program" = "$p" ] && skip=1; done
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
  echo "-- $command"
  if bash -euo pipefail -c "$command" >/tmp/kavelo-readme-block.log 2>&1; then
    passed=$((passed + 1))
  else
    echo "FAILED (exit $?): $command" >&2
    tail -20 /tmp/kavelo-readme-block.log >&2
    failed=$((failed + 1))
  fi
done
rm -rf out
echo "README: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
