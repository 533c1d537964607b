#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them (all, or those matching $1), each program in turn
# on a display of its own (Xvfb, 1920 x 1080) with a private session bus, as several start the
# real program or show pages in windows. Before each program it prints the commit and the load, and
# the load again after it, to go beside the figures in bench/FIGURES.md.
#   BENCH_CPUS (e.g. "0-3")   pins the build and the runs to those cores
#   BENCH_JOBS                the build's parallel jobs (default: ninja's own)
#   BENCH_PROGRAMS            only these programs, by name without "_bench" (e.g. "network start")
# The build is configured without the tests the first time; a build folder configured with them
# (-DVITRANE_TESTS=ON) keeps them, and then also builds and runs updatecycle_bench. Only the
# benchmarks are built. The page benchmark's browser kiosk is Debian's Chromium, installed here
# when it is missing and the page benchmark runs (only that benchmark runs it; nothing builds
# against it, and the tests never need it).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/release"
bash "$root/scripts/install-deps.sh"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
configure=(-DCMAKE_BUILD_TYPE=Release -DVITRANE_BENCH=ON)
if [ ! -f "$build/CMakeCache.txt" ]; then configure+=(-DVITRANE_TESTS=OFF); fi
cmake -S "$root" -B "$build" -G Ninja "${configure[@]}" >/dev/null
pin=()
if [ -n "${BENCH_CPUS:-}" ]; then pin=(taskset -c "$BENCH_CPUS"); fi
# The programs: those named, else one for each bench/*Bench.cpp (the update cycle's only in a build
# with the tests).
names=(${BENCH_PROGRAMS:-})
if [ ${#names[@]} -eq 0 ]; then
  for source in "$root"/bench/*Bench.cpp; do
    name="$(basename "$source" Bench.cpp | tr '[:upper:]' '[:lower:]')"
    if [ "$name" = updatecycle ] && ! grep -q '^VITRANE_TESTS:BOOL=ON' "$build/CMakeCache.txt"; then continue; fi
    names+=("$name")
  done
fi
if printf '%s\n' "${names[@]}" | grep -qx page && ! command -v chromium >/dev/null; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get install -y chromium
fi
targets=()
for name in "${names[@]}"; do targets+=("${name}_bench"); done
${pin[@]+"${pin[@]}"} cmake --build "$build" ${BENCH_JOBS:+-j "$BENCH_JOBS"} --target "${targets[@]}"
commit="$(git -C "$root" rev-parse --short HEAD)$(git -C "$root" diff --quiet HEAD -- . || echo '+changes')"
programs=()
for name in "${names[@]}"; do programs+=("$build/bench/${name}_bench"); done
for bench in "${programs[@]}"; do
  echo "== $(basename "$bench"), commit $commit, load $(cut -d' ' -f1-3 /proc/loadavg)"
  ${pin[@]+"${pin[@]}"} dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
    "$bench" ${1:+--benchmark_filter="$1"}
  echo "== $(basename "$bench") done, load $(cut -d' ' -f1-3 /proc/loadavg)"
done
