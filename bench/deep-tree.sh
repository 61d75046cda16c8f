#!/usr/bin/env bash
# Peak memory and time of a contents search over a chain of nested folders with a file in
# each (all of them copies): memory must grow with the number of folders, not with the
# square of the depth. Usage: bench/deep-tree.sh [LEVELS]   (default 20000)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --bench

levels=${1:-20000}
build=${BUILD_DIR:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTWINFIND_GUI=OFF -DTWINFIND_TESTS=OFF -DTWINFIND_SANITIZE=OFF >/dev/null
cmake --build "$build" --target twinfind >/dev/null

tree=$(mktemp -d "${TMPDIR:-/tmp}/twinfind-deep.XXXXXX")
# GNU rm removes trees of any depth, one folder relative to the next.
trap 'rm -rf "$tree"' EXIT
python3 bench/make_deep_tree.py "$tree/chain" --levels "$levels"
/usr/bin/time -f "twinfind: %e s wall, %U s user, %S s system, %M KiB peak" \
    "$build/cli/twinfind" "$tree/chain" >/dev/null
