#!/usr/bin/env bash
# Installs the loader program as the real program is installed (the program
# in a folder, the library under its versioned name in Frameworks/ beside it,
# with the platform library it shares) in a fresh folder, and runs it there.
# Usage: load-from-frameworks.sh <loader> <libenveloq> <libplatform>
set -euo pipefail
loader="$1" library="$2" platform="$3"
folder="$(mktemp -d)"
trap 'rm -rf "$folder"' EXIT
mkdir -p "$folder/app/Frameworks"
cp "$loader" "$folder/app/"
cp "$library" "$folder/app/Frameworks/libenveloq.so.1"
cp "$platform" "$folder/app/Frameworks/"
# The web engine the loader ends with probes the display's OpenGL driver: under the test command
# the driver stays loaded to the end (scripts/run-test-program.sh), so that the leak check can name
# its buffers.
preload=()
if [ -n "${VITRANE_KEEP_GL_DRIVER:-}" ] && [ -f "$VITRANE_KEEP_GL_DRIVER" ]; then
  preload=("LD_PRELOAD=$VITRANE_KEEP_GL_DRIVER${LD_PRELOAD:+:$LD_PRELOAD}")
fi
env -u LD_LIBRARY_PATH ${preload[@]+"${preload[@]}"} "$folder/app/$(basename "$loader")" "$folder/app/Frameworks"
