#!/usr/bin/env bash
# Fails, naming them, when tracked C++ files differ from the project's .clang-format.
# Run by ctest (Format.TrackedFilesFollowClangFormat); `clang-format -i FILE` mends one.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
command -v clang-format >/dev/null || { echo "clang-format is not installed (scripts/setup.sh installs it)"; exit 1; }
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "not a git checkout: nothing to check"
    exit 0
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.mm')
present=()
for f in "${files[@]}"; do
    [ -f "$f" ] && present+=("$f")
done
# One run over every file: it names each unformatted one in its first complaint.
report=$(clang-format --dry-run --Werror --ferror-limit=1 "${present[@]}" 2>&1) || true
mapfile -t bad < <(grep -oE '^[^: ]+:[0-9]+:[0-9]+: (error|warning)' <<<"$report" | cut -d: -f1 | sort -u)
if [ ${#bad[@]} -gt 0 ]; then
    printf 'Not formatted with .clang-format (clang-format -i mends them):\n'
    printf '  %s\n' "${bad[@]}"
    exit 1
fi
echo "${#files[@]} files follow .clang-format"
