#!/usr/bin/env bash
# The leak check of the test command still fails a run that loses memory of its own, and passes
# a clean GTK program whose display driver keeps buffers for the life of the process.
#   leak-check-test.sh <launcher> <leak probe>
set -u
launcher="$1" probe="$2"
output="$(mktemp)"
trap 'rm -f "$output"' EXIT
failed=0

"$launcher" "$probe" >"$output" 2>&1
status=$?
if [ "$status" -ne 0 ] || grep -q 'LeakSanitizer' "$output"; then
  echo "FAIL: the clean run ended with status $status or a leak report:"
  cat "$output"
  failed=1
fi

"$launcher" "$probe" --plant-leak >"$output" 2>&1
status=$?
if [ "$status" -eq 0 ] || ! grep -q 'Direct leak of 77 byte(s)' "$output" || ! grep -q 'plantLeakOfOurOwn' "$output"; then
  echo "FAIL: the planted leak ended with status $status, without its report naming it:"
  cat "$output"
  failed=1
elif grep -q '<unknown module>' "$output"; then
  echo "FAIL: a leak report names a frame of an unloaded module:"
  cat "$output"
  failed=1
fi
[ "$failed" -eq 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit "$failed"
