#!/usr/bin/env bash
# Sets up everything on a fresh Debian 12 machine, builds in Debug with
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs every test in
# parallel under a private X display (Xvfb) and a private D-Bus session bus;
# the program's Wayland tests start headless compositors of their own.
# Extra arguments go to ctest (e.g. -R Dispatch, -L display).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VITRANE_BUILD_DIR:-$root/build/debug}"

bash "$root/scripts/install-deps.sh"

# Let ccache share results between checkouts in different folders (CI builds
# a fresh clone elsewhere).
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1

# The sanitized test build compiles with clang 16, which takes about a third less CPU time
# than GCC for the same sources (VITRANE_CXX=g++ builds with GCC); mold links it.
. "$root/scripts/test-compiler.sh"

# Line tables are all the sanitizers' stack traces need; full debug information
# costs about a sixth more compile time (set VITRANE_DEBUG_FLAGS=-g for a debugger).
cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug -DVITRANE_SANITIZE=ON -DVITRANE_TESTS=ON "${compiler_args[@]}" \
  -DCMAKE_CXX_FLAGS_DEBUG="${VITRANE_DEBUG_FLAGS:--g1}" -DCMAKE_C_FLAGS_DEBUG="${VITRANE_DEBUG_FLAGS:--g1}" >/dev/null
# Editors and clang-tidy read the compile database: it names the sources, not the unity units.
python3 "$root/scripts/compile-commands.py" "$build"
cmake --build "$build"
# The unity build and the precompiled headers hide a missing include: the sources and headers
# changed since the tree last passed must compile alone.
python3 "$root/scripts/check-compile-alone.py" "$build"

# Two compositors of the Wayland tests (cage, sway) refuse to run as root: a test that is root runs
# them as this unprivileged user (testsupport/gtk/WaylandCompositor.h).
if [ "$(id -u)" -eq 0 ] && ! id vitrane-wayland >/dev/null 2>&1; then
  useradd --system --no-create-home --shell /usr/sbin/nologin vitrane-wayland
fi

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:suppressions=$root/scripts/ubsan.supp}"
. "$root/scripts/test-environment.sh"

jobs="$(nproc)"
dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
  ctest --test-dir "$build" -j"$jobs" --output-on-failure --timeout 300 "$@"

# The ThreadSanitizer pass over the suites of the folders whose code hands work between threads:
# the dispatch queues, the publishers, the notification centre and permissions of platform/, and
# foundation's dispatch, logging, locks and futures (about 310 CPU-seconds to build, a few minutes
# to run on two cores). The pass over every suite is scripts/tsan.sh alone (docs/BUILD.md, "The race pass").
# Left out when ctest is given arguments, or with VITRANE_SKIP_TSAN=1.
tsan_suites=(platform_dispatch platform_reactive platform_notifications platform_permissions
  foundation_dispatch foundation_logging foundation_locks foundation_future)
if [ $# -eq 0 ] && [ "${VITRANE_SKIP_TSAN:-0}" != 1 ]; then
  VITRANE_TSAN_TARGETS="${tsan_suites[*]/%/_tests}" \
    bash "$root/scripts/tsan.sh" -R "^($(IFS='|'; echo "${tsan_suites[*]}")):"
fi
