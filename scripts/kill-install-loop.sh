#!/usr/bin/env bash
# Kills a program in the middle of its downloads, installations, starts, package swaps and video
# swaps, half of the kills at the named fault points of the swaps in turn and half at random
# moments, and checks after every kill that the next start shows one whole package and one whole
# video set (the staged ones when an update was staged) and keeps no download or staging leftover:
# kill-install-loop.sh [kills (300)] [package bytes (24 MiB)]
#
# The program is the registration tests' kill-loop child (app/registration/tests/
# PackageKillLoopTests.cpp), built with the tests; the loop runs in the parent test program,
# which prints how many kills it ran, how often each fault point was hit and what each next start
# recovered.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VITRANE_BUILD_DIR:-$root/build/debug}"
program="$build/app/app_registration_tests"
if [ ! -x "$program" ]; then
  echo "build the tests first: $program is missing" >&2
  exit 1
fi

export VITRANE_KILL_LOOP_KILLS="${1:-300}"
export VITRANE_KILL_LOOP_PACKAGE_BYTES="${2:-$((24 * 1024 * 1024))}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:suppressions=$root/scripts/ubsan.supp}"
export GSETTINGS_BACKEND=memory GIO_USE_VFS=local
ulimit -s 32768 2>/dev/null || true

exec "$program" --gtest_filter='PackageKillLoop.*'
