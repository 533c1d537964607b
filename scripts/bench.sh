#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them (all, or those matching $1), each program in turn
# on a display of its own (Xvfb, 1920 x 1080) with a private session bus, as several start the
# real program or show pages in windows. Before each program it prints the commit and the load, to
# go beside the figures in bench/FIGURES.md. BENCH_CPUS (e.g. "0-3") pins the runs to those cores.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/release"
bash "$root/scripts/install-deps.sh"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVITRANE_TESTS=OFF -DVITRANE_BENCH=ON >/dev/null
cmake --build "$build"
pin=()
if [ -n "${BENCH_CPUS:-}" ]; then pin=(taskset -c "$BENCH_CPUS"); fi
commit="$(git -C "$root" rev-parse --short HEAD)$(git -C "$root" diff --quiet HEAD -- . || echo '+changes')"
for bench in "$build"/bench/*_bench; do
  echo "== $(basename "$bench"), commit $commit, load $(cut -d' ' -f1-3 /proc/loadavg)"
  ${pin[@]+"${pin[@]}"} dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
    "$bench" ${1:+--benchmark_filter="$1"}
done
