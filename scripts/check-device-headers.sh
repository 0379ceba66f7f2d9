#!/usr/bin/env bash
# Fails when a header of the program (not of its tests or tools) includes a device or file-format
# library: SDL, RtMidi, JACK, FluidSynth, Qt SQL or libzip. Each stays behind the library that
# owns it, in its sources; many lie on the system's include path, so a compiler would not notice.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
found=$(git ls-files '*.h' | grep -v -E '^(tests|bench)/' |
    xargs grep -n -E '#include[[:space:]]*<(SDL3/|rtmidi/|jack/|fluidsynth|QSql|QtSql/|zip\.h)' || true)
if [[ -n "$found" ]]; then
    echo "Headers that include a device or format library:"
    echo "$found"
    exit 1
fi
echo "No header includes a device or format library."
