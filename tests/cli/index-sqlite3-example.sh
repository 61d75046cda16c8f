#!/usr/bin/env bash
# The README's sqlite3 example, run as written on the indexes of two fixture trees (a laptop
# and a NAS): the groups it lists must be exactly the files with equal contents across both.
#
#   index-sqlite3-example.sh TWINFIND README
set -euo pipefail

twinfind=$1
readme=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch/home XDG_CACHE_HOME=$scratch/cache XDG_DATA_HOME=$scratch/data
mkdir -p "$HOME" "$scratch/run"

# The code block that follows the marker line.
awk '/<!-- index example: sqlite3 -->/ { found = 1; next }
     found && /^```/ { if (inside) exit; inside = 1; next }
     inside { print }' "$readme" >"$scratch/run/example.sh"
if [ ! -s "$scratch/run/example.sh" ]; then
    echo "FAIL: no sqlite3 example after '<!-- index example: sqlite3 -->' in $readme" >&2
    exit 1
fi

head -c 20000 /dev/urandom >"$scratch/photo"
head -c 3000 /dev/urandom >"$scratch/unique-1"
head -c 3000 /dev/urandom >"$scratch/unique-2"
mkdir -p "$scratch/laptop/photos" "$scratch/laptop/docs" "$scratch/nas/backup/photos" "$scratch/nas/more"
printf 'the same notes\n' >"$scratch/laptop/docs/notes.txt"
printf 'the same notes\n' >"$scratch/nas/backup/notes copy.txt"
cp "$scratch/photo" "$scratch/laptop/photos/p.jpg"
cp "$scratch/photo" "$scratch/nas/backup/photos/p.jpg"
cp "$scratch/unique-1" "$scratch/laptop/docs/only-here"
cp "$scratch/unique-2" "$scratch/nas/more/only-there"
printf 'twice on the NAS\n' >"$scratch/nas/more/x"
printf 'twice on the NAS\n' >"$scratch/nas/more/y"

"$twinfind" --index="$scratch/run/laptop.jsonl" "$scratch/laptop" >/dev/null 2>&1
"$twinfind" --index="$scratch/run/nas.jsonl" "$scratch/nas" >/dev/null 2>&1
lines=$(cat "$scratch/run/laptop.jsonl" "$scratch/run/nas.jsonl" | wc -l)
if [ "$lines" -ne 8 ]; then
    echo "FAIL: the two indexes hold $lines lines, not one for each of the 8 files" >&2
    exit 1
fi

(cd "$scratch/run" && bash example.sh) >"$scratch/output"

# "SHA256 SIZE HOST PATH" a line; the paths of each digest, sorted, one group a line.
found=$(awk '{ sha = $1; $1 = $2 = $3 = ""; sub(/^ +/, ""); print sha "\t" $0 }' "$scratch/output" |
    sed "s|$scratch/||" | sort | awk -F'\t' '
        $1 != last { if (NR > 1) print line; line = $2; last = $1; next }
        { line = line " | " $2 }
        END { if (NR > 0) print line }' | sort)
expected=$(printf '%s\n' \
    "laptop/docs/notes.txt | nas/backup/notes copy.txt" \
    "laptop/photos/p.jpg | nas/backup/photos/p.jpg" \
    "nas/more/x | nas/more/y" | sort)
if [ "$found" != "$expected" ]; then
    echo "FAIL: the README's sqlite3 example listed these groups:" >&2
    echo "$found" >&2
    echo "instead of:" >&2
    echo "$expected" >&2
    echo "--- its output:" >&2
    cat "$scratch/output" >&2
    exit 1
fi
echo "the README's sqlite3 example groups both indexes as expected"
