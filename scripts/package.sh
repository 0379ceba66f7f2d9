#!/usr/bin/env bash
# Builds Pelicorda and packs it as a Debian package, build/pelicorda_<version>_amd64.deb, then
# checks the package, its menu entry and its metadata with Debian's own tools.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${PELICORDA_BUILD_DIR:-$top/build}
# The release date in the metadata and the manual is the last commit's, so a package built again
# from the same commit is the same.
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$top" log -1 --format=%ct 2>/dev/null || date +%s)}
export SOURCE_DATE_EPOCH
"$top/scripts/build.sh"
cmake "$build" >/dev/null # takes the date above
cmake --build "$build"
cd "$build"
cpack -G DEB >/dev/null
package=$(ls -t pelicorda_*_amd64.deb | head -1)
lintian --fail-on error "$package"
desktop-file-validate "$top/packaging/com.pelicorda.Pelicorda.desktop"
appstreamcli validate --no-net "packaging/com.pelicorda.Pelicorda.metainfo.xml"
echo "$build/$package"
