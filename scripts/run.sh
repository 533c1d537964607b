#!/usr/bin/env bash
# Builds the kiosk's run entry in Release and starts it: the landing page of the example package,
# full screen. Arguments go to the program (--page NAME, --package FOLDER, --size WIDTHxHEIGHT,
# --locale ID, --kiosk, --help).
# Escape or closing the window quits (not with --kiosk).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/release"
bash "$root/scripts/install-deps.sh"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVITRANE_TESTS=OFF >/dev/null
cmake --build "$build" --target showroom
exec "$build/examples/showroom" "$@"
