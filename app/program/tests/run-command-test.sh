#!/usr/bin/env bash
# The run command (scripts/run.sh) leaves nothing running: after Ctrl+C, and after the program
# ends by itself, no process it started is left (its session bus, the accessibility bus that the
# window's screen-reader support starts on demand, that bus's launcher and registry). Its terminal
# hears of the first frame, and the program finds every resource of the build tree (no "unable to
# find bundle" line); a package folder that does not exist is named.
#   run-command-test.sh <program>
# Every process the run starts inherits a mark in its environment, by which the leftovers are found.
set -u
program="$1"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0 passed=0

. "$(dirname "${BASH_SOURCE[0]}")/run-command-support.sh"
shown() { grep -qs "First frame of page" "$1"/home/Documents/PLNPersistentData/logs/Console*.log; }
has_accessibility_bus() { marked "$1" | grep -q 'at-spi-bus-laun'; }

for ending in interrupt program-exit; do
  mark="$$-$RANDOM-$ending"
  # As from a terminal: a command started in the background here would ignore SIGINT for good.
  VITRANE_RUN_MARK="$mark" VITRANE_RUN_DIR="$work/$ending" \
    setsid env --default-signal=INT bash "$root/scripts/run.sh" --program "$program" >"$work/$ending.log" 2>&1 &
  run=$!
  if ! wait_for 240 shown "$work/$ending" || ! wait_for 60 has_accessibility_bus "$mark"; then
    echo "FAIL ($ending): the program showed no page with its accessibility bus; its output:"
    tail -40 "$work/$ending.log"
    kill -KILL -- "-$run" 2>/dev/null
    failed=$((failed + 1))
    continue
  fi
  if ! grep -q "First frame of page" "$work/$ending.log"; then
    echo "FAIL ($ending): the terminal did not hear of the first frame; its output:"
    tail -20 "$work/$ending.log"
    failed=$((failed + 1))
  fi
  if grep -qs "unable to find bundle named" "$work/$ending.log" "$work/$ending"/home/Documents/PLNPersistentData/logs/Console*.log; then
    echo "FAIL ($ending): a resource of the program was not found"
    failed=$((failed + 1))
  fi
  if [ "$ending" = interrupt ]; then
    kill -INT "$run" # Ctrl+C reaches the script, in its terminal's foreground group
  else
    kill -TERM "$(marked "$mark" | awk '$2 == "vitrane" {print $1}')" # the program quits on its own
  fi
  if ! wait_for 120 ended "$run"; then
    echo "FAIL ($ending): the run command did not end; still running:"
    marked "$mark"
    tail -20 "$work/$ending.log"
    kill -KILL -- "-$run" 2>/dev/null
    failed=$((failed + 1))
    continue
  fi
  wait "$run"
  left="$(marked "$mark")"
  if [ -n "$left" ]; then
    echo "FAIL ($ending): processes left behind:"
    echo "$left"
    kill -KILL $(echo "$left" | awk '{print $1}') 2>/dev/null
    failed=$((failed + 1))
  else
    passed=$((passed + 1))
  fi
done
missing="$work/no such folder"
if bash "$root/scripts/run.sh" --program "$program" --package "$missing" >"$work/missing.log" 2>&1 ||
    ! grep -qxF "No package folder: $missing" "$work/missing.log"; then
  echo "FAIL (missing package): not refused by its name; the output:"
  cat "$work/missing.log"
  failed=$((failed + 1))
else
  passed=$((passed + 1))
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
