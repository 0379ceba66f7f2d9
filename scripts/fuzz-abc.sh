#!/usr/bin/env bash
# Fuzzes the ABC reader with libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer.
#
#   scripts/fuzz-abc.sh [SECONDS]     default 600
#
# The corpus it grows is kept in build-fuzz/corpus, outside version control; crashes land in
# build-fuzz/ as crash-* files to replay with: build-fuzz/abc_fuzz build-fuzz/crash-...
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-600}
out="$top/build-fuzz"

missing=()
for p in clang libclang-rt-14-dev libfmt-dev; do
    [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)" = "install ok installed" ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo=sudo; fi
    $sudo apt-get update -qq
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

mkdir -p "$out/corpus"
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$top" "$top/tests/fuzz/abc_fuzz.cpp" "$top/music/abc.cpp" "$top/music/abckey.cpp" \
    "$top/music/note.cpp" -lfmt -o "$out/abc_fuzz"
cd "$out"
./abc_fuzz -max_total_time="$seconds" -max_len=4096 -rss_limit_mb=2048 -timeout=10 \
    -print_final_stats=1 corpus "$top/tests/fuzz/seeds"
