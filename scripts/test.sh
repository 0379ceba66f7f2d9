#!/usr/bin/env bash
# Builds Pelicorda and runs every test.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$top/scripts/build.sh"
cd "${PELICORDA_BUILD_DIR:-$top/build}"
ctest --output-on-failure --timeout 300 -j "$(nproc)"
