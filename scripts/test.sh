#!/usr/bin/env bash
# Builds Pelicorda and runs every test.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$top/scripts/build.sh"
cd "${PELICORDA_BUILD_DIR:-$top/build}"
# The slowest tests mostly wait: for a note to sound through the recording device, for the
# program's own sounds to end. Two per core keep the processors busy meanwhile.
ctest --output-on-failure --timeout 300 -j "$(($(nproc) * 2))"
