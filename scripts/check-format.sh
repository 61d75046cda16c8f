#!/usr/bin/env bash
# Fails when clang-format (Debian 12's, version 14, with the tree's .clang-format) would change
# any C++ file in git, and names each such file. `scripts/check-format.sh --fix` formats them
# instead.
set -euo pipefail
cd "$(dirname "$0")/.."

formatter=$(command -v clang-format-14 || command -v clang-format)
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
    "$formatter" -i "${files[@]}"
    exit 0
fi
status=0
for file in "${files[@]}"; do
    if ! "$formatter" --dry-run -Werror "$file" >/dev/null 2>&1; then
        echo "FAIL: clang-format would change $file (scripts/check-format.sh --fix formats it)" >&2
        status=1
    fi
done
exit "$status"
