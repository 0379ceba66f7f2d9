#!/usr/bin/env bash
# Builds Pelicorda when needed and starts it.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$top/scripts/build.sh" --target pelicorda

# A machine with no sound card and no sound server gets SDL's dummy driver, which listens to
# silence, rather than an error at start-up.
if [ -z "${SDL_AUDIO_DRIVER:-}" ]; then
    runtime=${XDG_RUNTIME_DIR:-/run/user/$(id -u)}
    if ! compgen -G '/dev/snd/pcmC*D*c' >/dev/null && [ ! -S "$runtime/pulse/native" ] \
        && [ ! -S "$runtime/pipewire-0" ]; then
        echo "run: no recording device found, so listening to SDL's dummy driver (silence)" >&2
        export SDL_AUDIO_DRIVER=dummy
    fi
fi
exec "${PELICORDA_BUILD_DIR:-$top/build}/mainwindow/pelicorda"
