#!/usr/bin/env bash
# The clean-up actions at scale: --trash and --link=hard on PAIRS small duplicate pairs, one
# twinfind build against another (say, before and after a change), side by side in one
# hyperfine run, each on a fresh copy of the same tree. Afterwards every file's SHA-256 is
# checked against what it was: at its path for hard links, and for the Trash at the path its
# info file names (nothing lost, nothing changed).
#
# Usage: bench/cleanup-bench.sh TWINFIND_A TWINFIND_B
# Environment: TWBENCH_DIR (default /var/tmp/twinfind-cleanup-bench), TWBENCH_PAIRS (100000),
#              TWBENCH_RUNS (3).
set -euo pipefail

first="$1"
second="$2"
data_dir="${TWBENCH_DIR:-/var/tmp/twinfind-cleanup-bench}"
pairs="${TWBENCH_PAIRS:-100000}"
runs="${TWBENCH_RUNS:-3}"
command -v hyperfine >/dev/null || { echo "hyperfine is needed (bash scripts/install-deps.sh --bench)"; exit 2; }

template="$data_dir/template"
if [ ! -f "$template/.complete-$pairs" ]; then
    rm -rf "$template"
    mkdir -p "$template"
    python3 - "$template" "$pairs" <<'PY'
import os, sys
root, pairs = sys.argv[1], int(sys.argv[2])
for k in range(pairs):
    folder = os.path.join(root, "%03d" % (k % 500))
    for side in ("a", "b"):
        os.makedirs(os.path.join(folder, side), exist_ok=True)
        with open(os.path.join(folder, side, "f%06d" % k), "w") as out:
            out.write("pair %d\n" % k)
PY
    touch "$template/.complete-$pairs"
fi
(cd "$template" && find . -type f -name 'f*' -print0 | sort -z | xargs -0 sha256sum) > "$data_dir/before.sha256"

export HOME="$data_dir/home" XDG_DATA_HOME="$data_dir/home/data"
prepare="rm -rf '$data_dir/work' '$data_dir/home' && cp -a '$template' '$data_dir/work' && mkdir -p '$data_dir/home' && sync"
for action in --trash --link=hard; do
    hyperfine --runs "$runs" --prepare "$prepare" \
        -n "A $action" "'$first' $action --keep=path='*/a/*' '$data_dir/work' >/dev/null 2>&1 || true" \
        -n "B $action" "'$second' $action --keep=path='*/a/*' '$data_dir/work' >/dev/null 2>&1 || true"
    # The last run's tree (B): every file's bytes as they were, wherever it is now.
    python3 - "$data_dir" "$action" <<'PY'
import hashlib, os, sys, urllib.parse
data, action = sys.argv[1], sys.argv[2]
work = os.path.join(data, "work")
before = {}
for line in open(os.path.join(data, "before.sha256")):
    digest, path = line.rstrip("\n").split("  ", 1)
    before[os.path.normpath(os.path.join(work, path))] = digest
def sha(path):
    return hashlib.sha256(open(path, "rb").read()).hexdigest()
found = {}
for folder, _, names in os.walk(work):
    for name in names:
        if name.startswith("f"):
            found[os.path.join(folder, name)] = sha(os.path.join(folder, name))
trash = os.path.join(data, "home", "data", "Trash")
if os.path.isdir(os.path.join(trash, "info")):
    for info in os.listdir(os.path.join(trash, "info")):
        text = open(os.path.join(trash, "info", info)).read()
        origin = urllib.parse.unquote(text.split("Path=", 1)[1].split("\n", 1)[0])
        found[origin] = sha(os.path.join(trash, "files", info[: -len(".trashinfo")]))
lost = [p for p in before if found.get(p) != before[p]]
print("%s: %d files checked, %d not as they were" % (action, len(before), len(lost)))
sys.exit(1 if lost else 0)
PY
done
