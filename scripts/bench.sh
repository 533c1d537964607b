#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them (all, or those matching $1).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/release"
bash "$root/scripts/install-deps.sh"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVITRANE_TESTS=OFF -DVITRANE_BENCH=ON >/dev/null
cmake --build "$build"
for bench in "$build"/bench/*_bench; do
  "$bench" ${1:+--benchmark_filter="$1"}
done
