#!/usr/bin/env bash
# Packs the build as a Debian package (scripts/package.sh also runs lintian on it), installs it
# into a scratch root with dpkg, checks its menu entry and metadata, starts the installed program from the entry's
# Exec line on a fresh home for a few seconds, checks what it logged, then removes the package
# and checks that nothing of it is left.
# Arguments: the build folder, the source folder.
set -euo pipefail
build=$1
source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >/dev/null
package=$(ls "$scratch"/out/pelicorda_*_amd64.deb)
version=$(grep -o 'PELICORDA_VERSION "[^"]*"' "$source/CMakeLists.txt" | cut -d'"' -f2)
[ "$(basename "$package")" = "pelicorda_${version}_amd64.deb" ] || fail "named $(basename "$package")"
dpkg-deb --field "$package" Depends | grep -q 'libfluidsynth3' || fail "no library dependencies"

# A root of its own with an empty package database: dpkg installs there as on a system.
root=$scratch/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg --root="$root" --force-depends --force-not-root -i "$package" >/dev/null
for file in usr/bin/pelicorda usr/share/applications/com.pelicorda.Pelicorda.desktop \
    usr/share/metainfo/com.pelicorda.Pelicorda.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/com.pelicorda.Pelicorda.svg \
    usr/share/icons/hicolor/48x48/apps/com.pelicorda.Pelicorda.png \
    usr/share/man/man1/pelicorda.1.gz usr/share/doc/pelicorda/copyright; do
    [ -f "$root/$file" ] || fail "$file is not installed"
done

desktop-file-validate "$root/usr/share/applications/com.pelicorda.Pelicorda.desktop" ||
    fail "the menu entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/com.pelicorda.Pelicorda.metainfo.xml" \
    >"$scratch/appstream" 2>&1 || { cat "$scratch/appstream" >&2; fail "the metadata"; }

# Started as the menu would start it, found on the PATH, with nobody's settings.
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/com.pelicorda.Pelicorda.desktop")
home=$scratch/home
mkdir -p "$home"
HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
    XDG_RUNTIME_DIR=$scratch PATH=$root/usr/bin:$PATH \
    QT_QPA_PLATFORM=offscreen SDL_AUDIO_DRIVER=dummy \
    timeout --signal=TERM --kill-after=10 2 $exec_line >"$scratch/output" 2>&1 && status=0 || status=$?
# Ended by the signal it was sent, as the window's Quit would end it.
[ "$status" -eq 0 ] || [ "$status" -eq 124 ] || { cat "$scratch/output" >&2; fail "exit status $status"; }
log=$home/.local/share/com.pelicorda/pelicorda/pelicorda.log
[ -f "$log" ] || { cat "$scratch/output" >&2; fail "no log at $log"; }
grep -q "Pelicorda $version" "$log" || { cat "$log" >&2; fail "the log does not name version $version"; }
if grep -E "Critical|Fatal|not a valid SoundFont|cannot open" "$log"; then
    fail "the log reports an error"
fi
[ -f "$home/.config/com.pelicorda/pelicorda.ini" ] || fail "no settings were saved"

dpkg --root="$root" --force-depends --force-not-root -r pelicorda >/dev/null
left=$(cd "$root" && find . -path ./var/lib/dpkg -prune -o ! -type d -print)
[ -z "$left" ] || fail "left behind: $left"
[ -z "$(cd "$root" && find ./usr -mindepth 1 2>/dev/null)" ] || fail "folders left in /usr"
echo "installed, ran and removed $(basename "$package")"
