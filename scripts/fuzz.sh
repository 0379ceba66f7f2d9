#!/usr/bin/env bash
# Fuzzes a reader of outside input with libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer.
#
#   scripts/fuzz.sh abc [SECONDS]              the ABC tune reader
#   scripts/fuzz.sh settings-import [SECONDS]  importing a settings file
#   scripts/fuzz.sh midi [SECONDS]             tunes from MIDI files
#   scripts/fuzz.sh musicxml [SECONDS]         tunes from MusicXML scores, plain and compressed
#
# SECONDS defaults to 600. The corpus each target grows is kept in build-fuzz/<target>-corpus,
# outside version control; a finding lands in build-fuzz/ as crash-*, to replay with:
# build-fuzz/<target>_fuzz build-fuzz/crash-...
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
target=${1:?which target: abc, settings-import, midi or musicxml}
seconds=${2:-600}
out="$top/build-fuzz"

missing=()
for p in clang libclang-rt-14-dev libfmt-dev qt6-base-dev libzip-dev; do
    [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)" = "install ok installed" ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo=sudo; fi
    $sudo apt-get update -qq
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I"$top")
case "$target" in
    abc)
        sources=(tests/fuzz/abc_fuzz.cpp music/abc.cpp music/abcbody.cpp music/abckey.cpp music/note.cpp)
        libs=(-lfmt)
        options=(-max_len=4096)
        ;;
    settings-import)
        # Qt itself is not instrumented; our code that reads the file is.
        sources=(tests/fuzz/settings_import_fuzz.cpp storage/settingstransfer.cpp storage/appsettings.cpp
            games/*.cpp music/*.cpp)
        read -r -a qt <<<"$(pkg-config --cflags --libs Qt6Core)"
        flags+=(-fPIC "${qt[@]}")
        libs=(-lfmt)
        options=(-max_len=65536)
        ;;
    midi)
        sources=(tests/fuzz/midi_fuzz.cpp tuneimport/midifile.cpp tuneimport/midiimport.cpp tuneimport/abcwriter.cpp
            music/fraction.cpp music/abc.cpp music/abcbody.cpp music/abckey.cpp music/note.cpp)
        libs=(-lfmt)
        options=(-max_len=65536)
        ;;
    musicxml)
        # Qt and libzip are not instrumented; our code that reads the score is.
        sources=(tests/fuzz/musicxml_fuzz.cpp tuneimport/musicxmlimport.cpp tuneimport/mxlarchive.cpp
            tuneimport/abcwriter.cpp music/fraction.cpp music/abc.cpp music/abcbody.cpp music/abckey.cpp music/note.cpp)
        read -r -a qt <<<"$(pkg-config --cflags --libs Qt6Core libzip)"
        flags+=(-fPIC "${qt[@]}")
        libs=(-lfmt)
        options=(-max_len=65536)
        ;;
    *)
        echo "unknown target: $target (abc, settings-import, midi or musicxml)" >&2
        exit 2
        ;;
esac

name=${target//-/_}
mkdir -p "$out/$target-corpus"
(cd "$top" && clang++ "${flags[@]}" "${sources[@]}" "${libs[@]}" -o "$out/${name}_fuzz")
cd "$out"
"./${name}_fuzz" -max_total_time="$seconds" "${options[@]}" -rss_limit_mb=2048 -timeout=10 \
    -print_final_stats=1 "$target-corpus" "$top/tests/fuzz/$target-seeds"
