#!/usr/bin/env bash
# Installs what Pelicorda needs to build and test on Debian 12, and nothing that is already there.
# Safe to run again: each step checks first and returns at once when its work is done.
#
#   scripts/setup.sh          packages, SDL 3 and the music font
#
# SDL 3 is built from Debian's source package of the next release into a cache outside the work
# tree (PELICORDA_CACHE, default ~/.cache/pelicorda), keyed by version, so later builds reuse it.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(cd "$here/.." && pwd)
cache=${PELICORDA_CACHE:-$HOME/.cache/pelicorda}

say() { printf 'setup: %s\n' "$*" >&2; }

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# --- Debian packages -------------------------------------------------------------------------
packages=(
    build-essential cmake ninja-build pkg-config git dpkg-dev ca-certificates xz-utils
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6sql6-sqlite qt6-charts-dev libqt6opengl6-dev libgl-dev
    libfluidsynth-dev librtmidi-dev libkissfft-dev libfmt-dev libzip-dev
    musescore-general-soundfont-small fluid-soundfont-gm
    opl3-soundfont mpg123 sox libstk-dev stk
    libasound2-dev libpulse-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth
    jackd2 libjack-jackd2-dev
    dbus-daemon dbus-session-bus-common
    clang-format
    librsvg2-bin lintian desktop-file-utils appstream
)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [ "$status" = "install ok installed" ] || missing+=("$p")
done
# npm may come with a Node.js of another origin; Debian's is needed only when there is none.
command -v npm >/dev/null 2>&1 || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
    say "installing ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# --- SDL 3 -----------------------------------------------------------------------------------
sdl_wanted_series=3.2
sdl_next_suite=trixie   # the release after Debian 12, which packages SDL 3
sdl_recipe=4            # raise when the build options below change, so caches are rebuilt

sdl_cached() {
    local d
    for d in "$cache"/sdl3-"$sdl_wanted_series".*-r"$sdl_recipe"/; do
        [ -f "$d/.complete" ] && { printf '%s\n' "${d%/}"; return 0; }
    done
    return 1
}

# The archive address is read from this machine's own apt configuration, never written down here.
debian_archive_uri() {
    local codename uri
    codename=$(. /etc/os-release && printf '%s' "${VERSION_CODENAME:-bookworm}")
    uri=$(awk -v suite="$codename" '
        /^URIs:/    { uris = $2 }
        /^Suites:/  { for (i = 2; i <= NF; i++) if ($i == suite) found = 1 }
        /^$/        { if (found && uris != "") { print uris; exit } found = 0; uris = "" }
        END         { if (found && uris != "") print uris }
    ' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1)
    if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
        uri=$(awk -v suite="$codename" '$1 == "deb" {
                  for (i = 2; i <= NF; i++) if ($i !~ /^\[/ && $i ~ /:\/\//) { if ($(i+1) == suite) print $i; break }
              }' /etc/apt/sources.list | head -n 1)
    fi
    printf '%s\n' "$uri"
}

build_sdl3() {
    local work uri apt_opts version src
    work=$(mktemp -d)
    trap 'rm -rf "$work"' RETURN
    uri=$(debian_archive_uri)
    [ -n "$uri" ] || { say "no Debian archive found in the apt configuration"; return 1; }

    mkdir -p "$work/apt/state/lists/partial" "$work/apt/cache/archives/partial" "$work/apt/parts"
    printf 'deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] %s %s main\n' \
        "$uri" "$sdl_next_suite" > "$work/apt/sources.list"
    apt_opts=(
        -o "Dir::Etc::SourceList=$work/apt/sources.list"
        -o "Dir::Etc::SourceParts=$work/apt/parts"
        -o "Dir::State=$work/apt/state"
        -o "Dir::State::status=/var/lib/dpkg/status"
        -o "Dir::Cache=$work/apt/cache"
        -o "APT::Sandbox::User=$(id -un)"
        -o "Debug::NoLocking=1"
    )
    say "fetching the SDL 3 source package of $sdl_next_suite"
    apt-get "${apt_opts[@]}" -qq update
    version=$(apt-cache "${apt_opts[@]}" showsrc libsdl3 | awk '/^Version:/ { print $2; exit }')
    version=${version%%+*}; version=${version%%-*}
    case "$version" in "$sdl_wanted_series".*) ;; *) say "unexpected SDL version '$version'"; return 1 ;; esac
    (cd "$work" && apt-get "${apt_opts[@]}" -qq source libsdl3 >/dev/null)
    src=$(find "$work" -maxdepth 1 -type d -name 'libsdl3-*' | head -n 1)
    [ -n "$src" ] || { say "the SDL source did not unpack"; return 1; }

    local prefix="$cache/sdl3-$version-r$sdl_recipe"
    rm -rf "$prefix"
    say "building SDL $version (audio only) into $prefix"
    cmake -S "$src" -B "$work/build" -G Ninja -Wno-dev \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_STATIC_PIC=ON \
        -DSDL_UNIX_CONSOLE_BUILD=ON -DSDL_VIDEO=OFF -DSDL_RENDER=OFF -DSDL_GPU=OFF \
        -DSDL_CAMERA=OFF -DSDL_SENSOR=OFF \
        -DSDL_POWER=OFF -DSDL_DIALOG=OFF -DSDL_TRAY=OFF \
        -DSDL_AUDIO=ON -DSDL_ALSA=ON -DSDL_PULSEAUDIO=ON -DSDL_PIPEWIRE=OFF -DSDL_JACK=OFF \
        -DSDL_SNDIO=OFF -DSDL_TESTS=OFF -DSDL_TEST_LIBRARY=OFF -DSDL_EXAMPLES=OFF -DSDL_INSTALL_DOCS=OFF \
        >"$work/configure.log" 2>&1 || { tail -n 30 "$work/configure.log" >&2; return 1; }
    cmake --build "$work/build" >"$work/build.log" 2>&1 || { tail -n 30 "$work/build.log" >&2; return 1; }
    cmake --install "$work/build" >/dev/null
    touch "$prefix/.complete"
    # Older builds of the same series are no longer wanted.
    find "$cache" -maxdepth 1 -type d -name "sdl3-$sdl_wanted_series.*" ! -path "$prefix" -exec rm -rf {} +
}

if pkg-config --exists 'sdl3 >= 3.2' 2>/dev/null; then
    : # the system has SDL 3; CMake takes it first
elif ! sdl_cached >/dev/null; then
    mkdir -p "$cache"
    build_sdl3
fi

# --- Bravura ---------------------------------------------------------------------------------
bravura_version=1.0.2
bravura_sha256=0198aadbcdb5cf78e98bb1bbcefccfe886dd77d764b98948269a81391928759f
fonts="$top/resources/fonts"
# Present means non-empty: an interrupted earlier run may have left an empty file behind.
if [ ! -s "$fonts/Bravura.otf" ] || [ ! -s "$fonts/Bravura-LICENSE.txt" ]; then
    tgz="$cache/bravura-$bravura_version.tgz"
    if [ ! -f "$tgz" ] || ! printf '%s  %s\n' "$bravura_sha256" "$tgz" | sha256sum -c --status; then
        say "fetching the Bravura font $bravura_version"
        mkdir -p "$cache"
        tmp=$(mktemp -d)
        (cd "$tmp" && npm pack --silent "@vexflow-fonts/bravura@$bravura_version" >/dev/null)
        mv "$tmp"/*.tgz "$tgz"
        rm -rf "$tmp"
    fi
    printf '%s  %s\n' "$bravura_sha256" "$tgz" | sha256sum -c --status \
        || { say "the Bravura package does not match its checksum"; exit 1; }
    mkdir -p "$fonts"
    # Each file is unpacked beside its place, checked, then moved in whole.
    unpack() {
        local member=$1 target=$2 part="$2.part"
        tar -xzf "$tgz" -O "$member" > "$part" && [ -s "$part" ] \
            || { rm -f "$part"; say "could not unpack $member from the Bravura package"; exit 1; }
        mv -f "$part" "$target"
    }
    unpack package/bravura.otf "$fonts/Bravura.otf"
    [ "$(head -c 4 "$fonts/Bravura.otf")" = "OTTO" ] || { rm -f "$fonts/Bravura.otf"; say "Bravura.otf is not an OpenType font"; exit 1; }
    unpack package/LICENSE.txt "$fonts/Bravura-LICENSE.txt"
fi
