#!/usr/bin/env bash
# Writes examples/Example.qvpkg and examples/Example.rtps from the sources in examples/tools/example:
# the package through the package model's own writers (example_package_writer, which also reads
# the folder back and checks it), its pictures drawn by make_pictures.py, its web sites copied from
# example/websites; and its screensaver clip with the playlist naming it (examples/AttractLoop, kept
# as the program keeps installed attract-loop videos) by example_clip_writer. BUILD is a configured
# build folder (default build/debug).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$root/build/debug}"
cmake --build "$build" --target example_package_writer example_clip_writer
package="$root/examples/Example.qvpkg"
# The package files are written afresh; nothing of an older layout stays behind.
find "$package" -mindepth 1 -maxdepth 1 ! -name assets -exec rm -rf {} + 2>/dev/null || true
"$build/examples/example_package_writer" "$root/examples/tools/example" "$package"
python3 "$root/examples/tools/make_pictures.py" "$package/assets"
mkdir -p "$package/websites"
cp -R "$root/examples/tools/example/websites/." "$package/websites/"
rm -rf "$root/examples/AttractLoop"
"$build/examples/example_clip_writer" "$root/examples/AttractLoop"
