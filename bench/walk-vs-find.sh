#!/usr/bin/env bash
# Times `twinfind --sizes` against `find -printf '%s\n'` on generated trees of sparse files
# (warm cache, side by side in one run), and reports peak memory.
#
# Usage: bench/walk-vs-find.sh [TREES_DIR]
# Makes, when missing, the 200,000-file tree (seed 1) and the 1,000,000-file tree (seed 7) with
# bench/make_walk_tree.py under TREES_DIR (default /var/tmp/twinfind-bench).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --bench

trees=${1:-/var/tmp/twinfind-bench}
build=${BUILD_DIR:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTWINFIND_GUI=OFF -DTWINFIND_TESTS=OFF -DTWINFIND_SANITIZE=OFF >/dev/null
cmake --build "$build" --target twinfind >/dev/null
twinfind="$build/cli/twinfind"

for spec in "walk-200k 200000 1" "walk-1m 1000000 7"; do
    read -r name files seed <<<"$spec"
    tree="$trees/$name"
    if [ ! -d "$tree" ]; then
        python3 bench/make_walk_tree.py "$tree" --files "$files" --seed "$seed"
    fi
    echo "## $name ($files files)"
    hyperfine --warmup 2 --runs 10 -N \
        "find $tree -printf %s\\n" \
        "$twinfind --sizes $tree" \
        --export-markdown "/tmp/twinfind-$name.md" >/dev/null
    cat "/tmp/twinfind-$name.md"
    count=$(find "$tree" -type f | wc -l)
    for command in "find $tree -printf %s\\n" "$twinfind --sizes $tree"; do
        kb=$(/usr/bin/time -f %M $command 2>&1 >/dev/null | tail -n 1)
        echo "peak memory: $kb KiB ($(( kb * 1024 / count )) bytes per file) for: $command"
    done
done
