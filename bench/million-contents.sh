#!/usr/bin/env bash
# Identical contents on the 1,000,000-file walk tree (sparse files, so every two files of one
# size hold the same bytes: about 780,000 of them are in groups), twinfind against jdupes, side
# by side in one run, warm cache: wall and CPU time and peak memory.
#
# Usage: bench/million-contents.sh [TREES_DIR]   (default /var/tmp/twinfind-bench)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --bench

trees=${1:-/var/tmp/twinfind-bench}
tree="$trees/walk-1m"
build=${BUILD_DIR:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTWINFIND_GUI=OFF -DTWINFIND_TESTS=OFF -DTWINFIND_SANITIZE=OFF >/dev/null
cmake --build "$build" --target twinfind >/dev/null
[ -d "$tree" ] || python3 bench/make_walk_tree.py "$tree" --files 1000000 --seed 7

run() { # name command...
    local name=$1
    shift
    "$@" >/dev/null 2>&1 # warm the cache
    /usr/bin/time -f "$name: %e s wall, %U s user, %S s system, %M KiB peak" "$@" 2>&1 >/dev/null | tail -n 1
}
run twinfind "$build/cli/twinfind" -0 "$tree"
run jdupes jdupes -r -q "$tree"
