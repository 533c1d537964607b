#!/usr/bin/env bash
# Starts VitraneApp. The application layer does not exist yet.
set -euo pipefail
echo "VitraneApp: there is no program to run yet (the application layer is still being built)." >&2
echo "Run the tests with scripts/test.sh." >&2
exit 1
