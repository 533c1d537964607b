#!/usr/bin/env bash
# Runs one test program for CTest: run-test-program.sh <program> [arguments...]
#
# LeakSanitizer's leak check at exit stops every thread with a tracer; when a
# thread of a library (GLib's workers, WebKit's) ends at that very moment, or
# when the main thread's table of dynamic thread-local blocks still names the
# block of a library opened and closed again (the tracer's log then shows a
# "DTLS" range of garbage), the tracer itself can crash ("Tracer caught signal
# 11", then "LeakSanitizer has encountered a fatal error") after every test has
# passed. That is a fault of the sanitizer's runtime, not of the program: such
# a run is made again, at most twice. Any other failure, and a third tracer
# crash in a row, fails the test as it stands.
set -u

# Sanitized code built with clang keeps every local in a slot of its own between guard zones, so a
# frame takes several times the stack of release code: recursion that release code runs in the
# usual 8 MiB (views nested thousands deep, say) gets 32 MiB here.
ulimit -s 32768 2>/dev/null || true

output="$(mktemp)"
trap 'rm -f "$output"' EXIT

# The program ends with this script however it ends (CTest's time-out kills the
# script), and its output streams to CTest as it comes.
# With VITRANE_KEEP_GL_DRIVER (scripts/test.sh sets it), the program keeps the display's OpenGL
# driver loaded to its end (testsupport/gldriver/KeepGLDriver.c), so that the leak check can name
# the driver's buffers; the library takes itself out of LD_PRELOAD again, so that only this
# program loads it.
preload=()
if [ -n "${VITRANE_KEEP_GL_DRIVER:-}" ] && [ -f "$VITRANE_KEEP_GL_DRIVER" ]; then
  preload=(env "LD_PRELOAD=$VITRANE_KEEP_GL_DRIVER${LD_PRELOAD:+:$LD_PRELOAD}")
fi

run() {
  setpriv --pdeathsig KILL ${preload[@]+"${preload[@]}"} "$@" 2>&1 | tee "$output"
  return "${PIPESTATUS[0]}"
}

run "$@"
status=$?
for again in 1 2; do
  if [ "$status" -eq 0 ] \
      || ! grep -q '^Tracer caught signal' "$output" \
      || ! grep -q 'LeakSanitizer has encountered a fatal error' "$output" \
      || ! grep -q '^\[  PASSED  \]' "$output" \
      || grep -q '^\[  FAILED  \]' "$output"; then
    break
  fi
  echo "run-test-program: the leak check's tracer crashed after every test passed; running the program once more"
  run "$@"
  status=$?
done
exit "$status"
