#!/usr/bin/env bash
# twinfind --cache and --cache-clear from the outside: the cache lives in
# $XDG_CACHE_HOME/twinfind, a repeated search prints what a search without the cache prints,
# --cache-clear alone only empties it, and a damaged database costs one warning, not the
# search.
#
#   cache-command-line.sh TWINFIND
set -euo pipefail

twinfind=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch/home XDG_CACHE_HOME=$scratch/cache XDG_DATA_HOME=$scratch/data
mkdir -p "$HOME"
database=$XDG_CACHE_HOME/twinfind/digests.sqlite
status=0
fail() {
    echo "FAIL: $*" >&2
    status=1
}

tree=$scratch/tree
mkdir -p "$tree/a" "$tree/b"
head -c 300000 /dev/urandom >"$tree/a/large"
cp "$tree/a/large" "$tree/b/large"
printf 'small\n' >"$tree/a/small"
printf 'small\n' >"$tree/b/small"
printf 'other\n' >"$tree/b/other"
# Files changed within the kernel's writeback window before a search (73 s by default) are
# compared but not kept: the searches below keep nothing of these, and must print the same.

"$twinfind" "$tree" >"$scratch/plain" 2>/dev/null
for run in first second; do
    "$twinfind" --cache "$tree" >"$scratch/$run" 2>"$scratch/$run.err"
    cmp -s "$scratch/plain" "$scratch/$run" || fail "the $run search with --cache printed other groups"
    [ -s "$scratch/$run.err" ] && grep -q warning "$scratch/$run.err" &&
        fail "the $run search with --cache warned: $(cat "$scratch/$run.err")"
done
[ -f "$database" ] || fail "no database at $database"
if command -v sqlite3 >/dev/null; then
    echo "entries kept: $(sqlite3 "$database" 'SELECT count(*) FROM file') (none where the file system has no UUID)"
fi

# Alone, --cache-clear empties the cache and searches nothing.
"$twinfind" --cache-clear >"$scratch/clear" 2>&1 || fail "--cache-clear alone failed"
[ -s "$scratch/clear" ] && fail "--cache-clear alone printed: $(cat "$scratch/clear")"
if command -v sqlite3 >/dev/null; then
    [ "$(sqlite3 "$database" 'SELECT count(*) FROM file')" = 0 ] || fail "--cache-clear left entries"
fi

# A damaged database: one warning, the groups as ever, a new database, the old one set aside.
rm -f "$database"-wal "$database"-shm
head -c 10000 /dev/urandom >"$database"
"$twinfind" --cache "$tree" >"$scratch/damaged" 2>"$scratch/damaged.err" ||
    fail "the search failed with a damaged cache"
cmp -s "$scratch/plain" "$scratch/damaged" || fail "a damaged cache changed the groups"
warnings=$(grep -c 'warning: the digest cache was damaged' "$scratch/damaged.err" || true)
[ "$warnings" = 1 ] || fail "$warnings warnings about the damaged cache instead of one: $(cat "$scratch/damaged.err")"
[ -f "$database.damaged" ] || fail "the damaged database was not set aside as $database.damaged"
"$twinfind" --cache "$tree" >/dev/null 2>"$scratch/after.err"
grep -q warning "$scratch/after.err" && fail "the new database drew a warning: $(cat "$scratch/after.err")"
exit $status
