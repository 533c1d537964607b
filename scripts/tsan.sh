#!/usr/bin/env bash
# The ThreadSanitizer pass: builds the tree with -fsanitize=thread (clang 16, Debug, line tables)
# in a build folder of its own and runs the test suites under a private X display (Xvfb) and a
# private D-Bus session bus, as scripts/test.sh does. It expects the packages scripts/test.sh
# installs. A report the suppressions of scripts/tsan.supp do not cover (they name only libraries
# built without the sanitizer) makes its program end with status 66: the suite fails.
#
#   scripts/tsan.sh                      every suite
#   scripts/tsan.sh -R 'Publisher|Folder' the suites ctest's arguments choose
#
# VITRANE_TSAN_TARGETS (targets separated by spaces) builds only those test programs; name the
# same suites with -R then, as the programs not built show as tests that fail.
# VITRANE_BUILD_JOBS and VITRANE_TEST_JOBS set the parallel jobs (default: the processors).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VITRANE_TSAN_BUILD_DIR:-$root/build/tsan}"

export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
. "$root/scripts/test-compiler.sh"
if [ ${#compiler_args[@]} -eq 0 ]; then
  echo "tsan.sh: clang++-16 is not installed (VITRANE_CXX chooses another compiler)" >&2
  exit 1
fi

started=$(date +%s)
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug -DVITRANE_SANITIZE=ON -DVITRANE_SANITIZER=thread -DVITRANE_TESTS=ON \
  "${compiler_args[@]}" -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 >/dev/null
build_jobs="${VITRANE_BUILD_JOBS:-$(nproc)}"
if [ -n "${VITRANE_TSAN_TARGETS:-}" ]; then
  # shellcheck disable=SC2086 # a list of target names
  cmake --build "$build" -j"$build_jobs" --target ${VITRANE_TSAN_TARGETS}
else
  cmake --build "$build" -j"$build_jobs"
fi
built=$(date +%s)

symbolizer=""
if [ -x /usr/lib/llvm-16/bin/llvm-symbolizer ]; then
  symbolizer=":external_symbolizer_path=/usr/lib/llvm-16/bin/llvm-symbolizer"
fi
# Every report is printed (halt_on_error=0) and a program with one ends with status 66.
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=0:second_deadlock_stack=1:exitcode=66:suppressions=$root/scripts/tsan.supp:print_suppressions=0$symbolizer}"
. "$root/scripts/test-environment.sh"
# JavaScriptCore's collector stops each thread whose stack it scans (the main thread of a program
# that shows web pages) by a signal, and waits until the thread's handler answers. The sanitizer
# defers a signal until the thread next enters one of its interceptors, and skips the interceptors
# of a library its suppressions leave out: a main thread parked in JavaScriptCore's own wait (for
# the collector to finish, say) never takes the signal, and neither goes on again (seen as
# platform_web:WebHost hanging after its 64 MiB message). Under this sanitizer only,
# JavaScriptCore runs without collections and with polled traps, so that nothing of it suspends a
# thread by a signal; the web processes (not sanitized) inherit the same, for the small pages of
# the tests.
export JSC_useGC=false JSC_usePollingTraps=true

# Programs under this sanitizer run several times slower than under the test command's.
status=0
dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
  ctest --test-dir "$build" -j"${VITRANE_TEST_JOBS:-$(nproc)}" --output-on-failure --timeout 1200 "$@" || status=$?
ended=$(date +%s)

log="$build/Testing/Temporary/LastTest.log"
reports=0
if [ -f "$log" ]; then
  reports=$(grep -c '^WARNING: ThreadSanitizer' "$log" || true)
fi
echo "tsan.sh: build $((built - started)) s, tests $((ended - built)) s, $reports report(s) left by the suppressions"
exit "$status"
