#!/usr/bin/env bash
# Builds Pelicorda when needed and starts it.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$top/scripts/build.sh" --target pelicorda
exec "${PELICORDA_BUILD_DIR:-$top/build}/mainwindow/pelicorda"
