#!/usr/bin/env bash
# Measures what CI pays for a cold build: a fresh clone of the repository, no
# compiler cache, the Debug + ASan + UBSan build with the tests (line tables only,
# as scripts/test.sh builds it), pinned to two cores. Prints the configure +
# build CPU time (user + system of every process
# the build ran) and, with --tests, the wall time of the test run as
# scripts/test.sh runs it. The CPU time is the figure to compare: on a busy
# machine the wall time says more about the neighbours than about the build.
#
# Usage: scripts/measure-build.sh [--tests] [--cores 0,1] [--jobs N] [--keep] [<commit>]
# (--jobs: parallel compilers, by default what ninja takes for the cores given.)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
tests=0 cores=0,1 jobs= keep=0 commit=HEAD
while (($#)); do
  case "$1" in
    --tests) tests=1 ;;
    --cores) cores="$2"; shift ;;
    --jobs) jobs="$2"; shift ;;
    --keep) keep=1 ;;
    -h|--help) sed -n '2,10p' "$0"; exit 0 ;;
    *) commit="$1" ;;
  esac
  shift
done

work="$(mktemp -d "${TMPDIR:-/tmp}/vitrane-measure.XXXXXX")"
if ((keep)); then
  echo "work folder: $work"
else
  trap 'rm -rf "$work"' EXIT
fi
git clone --quiet --no-hardlinks "$root" "$work/src"
git -C "$work/src" checkout --quiet --detach "$(git -C "$root" rev-parse "$commit")"

export CCACHE_DISABLE=1
# The compiler scripts/test.sh builds with (the measured commit's choice, if it makes one).
build="$work/src/build"
compiler_args=()
if [ -f "$work/src/scripts/test-compiler.sh" ]; then
  . "$work/src/scripts/test-compiler.sh"
fi
export MEASURE_COMPILER_ARGS="${compiler_args[*]}"
pin=(taskset -c "$cores")
ncores="$("${pin[@]}" nproc)"

# /usr/bin/time counts every process the build waited for (compilers, linkers).
/usr/bin/time -f "%U %S %e" -o "$work/time.txt" bash -c '
  set -e
  cd "$1/src"
  jobs=$2
  shift 2
  "$@" cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVITRANE_SANITIZE=ON -DVITRANE_TESTS=ON $MEASURE_COMPILER_ARGS \
    -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 -DCCACHE_PROGRAM=CCACHE_PROGRAM-NOTFOUND >/dev/null
  "$@" cmake --build build ${jobs:+-j "$jobs"} -- -k 0' measure "$work" "$jobs" "${pin[@]}" >"$work/build.log" 2>&1 ||
  { tail -50 "$work/build.log"; exit 1; }
read -r user sys wall <"$work/time.txt"
warnings=$(grep -c "warning:" "$work/build.log" || true)
sources=$(grep -cE '^\[[0-9]+/[0-9]+\] Building CXX' "$work/build.log" || true)
awk -v u="$user" -v s="$sys" -v wall="$wall" \
  -v c="$(git -C "$work/src" rev-parse --short HEAD)" -v cores="$cores" -v n="$ncores" -v cxx="${cxx:-c++}" -v w="$warnings" -v k="$sources" \
  'BEGIN {
    printf "commit %s, cores %s (%d), %s, %s\n", c, cores, n, cxx, strftime("%Y-%m-%d %H:%M UTC", systime(), 1)
    printf "build: %.0f CPU-s (user %.0f + sys %.0f), wall %.1f min, %d compiled units, %d warnings\n",
      u + s, u, s, wall / 60, k, w }'
cp "$work/src/build/.ninja_log" "${TMPDIR:-/tmp}/vitrane-measure-$(git -C "$work/src" rev-parse --short HEAD).ninja_log"

if ((tests)); then
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
  export LSAN_OPTIONS="suppressions=$work/src/scripts/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$work/src/scripts/ubsan.supp"
  export GSETTINGS_BACKEND=memory GIO_USE_VFS=local
  unset GTK_A11Y NO_AT_BRIDGE
  if ! bwrap --ro-bind / / --dev /dev /bin/true 2>/dev/null; then
    export WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1
  fi
  export XDG_RUNTIME_DIR="$work/runtime"
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  start=$(date +%s)
  status=0
  "${pin[@]}" dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
    ctest --test-dir "$work/src/build" -j"$ncores" --timeout 300 >"$work/test.log" 2>&1 || status=$?
  end=$(date +%s)
  echo "tests: wall $(awk -v t=$((end - start)) 'BEGIN { printf "%.1f", t / 60 }') min; $(grep -E 'tests passed' "$work/test.log")"
  if ((status)); then grep -A40 "The following tests FAILED" "$work/test.log" || tail -30 "$work/test.log"; fi
fi
