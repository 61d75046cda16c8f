#!/usr/bin/env bash
# What the bash, zsh and fish completions offer where an option takes one of a few words, and
# where a folder is expected: folders, never plain files, also when a folder's name has a
# space in it or begins with a dash after "--".
#
#   completion-values.sh COMPLETIONS_FOLDER PROGRAM...
set -euo pipefail

completions=$1
shift
source "$(dirname "${BASH_SOURCE[0]}")/completion-probe.sh"
probe_setup "$completions" "$@"

# The folders to complete from: two folders and a file that share a beginning, a folder whose
# name has a space and one whose name begins with a dash.
tree="$probe_scratch/tree"
mkdir -p "$tree/alpha" "$tree/al two" "$tree/-dash" "$tree/beta"
: >"$tree/alpha.txt"
cd "$tree"

# A match as a word: without the option it completes, a folder's final slash or zsh's and
# fish's quoting backslashes.
normalise() {
    sed -e 's/^--[a-z-]*=//' -e 's|/$||' -e 's/\\//g' | sort -u
}

status=0
# expect SHELL LINE EXPECTED... : the matches for LINE are exactly EXPECTED.
expect() {
    local shell=$1 line=$2
    shift 2
    local found expected
    case $shell in
    bash) found=$(read -ra words <<<"$line"; [[ $line == *' ' ]] && words+=("")
                  bash_matches "${words[@]}" | normalise) ;;
    zsh) found=$(zsh_matches "$line" | normalise) ;;
    fish) found=$(fish_matches "$line" | normalise) ;;
    esac
    expected=$(printf '%s\n' "$@" | sort -u)
    if [ "$found" != "$expected" ]; then
        {
            echo "FAIL: $shell completes '$line' to:"
            sed 's/^/    /' <<<"${found:-(nothing)}"
            echo "  expected:"
            sed 's/^/    /' <<<"${expected:-(nothing)}"
        } >&2
        status=1
    fi
}

for program in "$@"; do
    name=$(basename "$program")
    # bash sees "--names=" as three words, "--names", "=" and what follows, unless "=" has
    # been taken out of its word breaks.
    expect bash "$name --names =" exact similar
    expect bash "$name --names = s" similar
    expect bash "$name --names=e" exact
    expect bash "$name --read-order =" folder inode physical listing
    expect bash "$name --min-size ="
    expect bash "$name --link =" hard reflink
    expect bash "$name --link=r" reflink
    expect bash "$name --keep = newest,sh" newest,shortest-path
    expect bash "$name --reference = al" alpha "al two"
    expect bash "$name --exclude-folder = al" alpha "al two"
    expect bash "$name al" alpha "al two"
    expect bash "$name --sizes " -dash "al two" alpha beta
    expect bash "$name -- -" -dash
    expect bash "$name --index = al" alpha "al two" alpha.txt

    expect zsh "$name --names=" exact similar
    expect zsh "$name --read-order=p" physical
    expect zsh "$name --link=" hard reflink
    expect zsh "$name --sizes al" alpha "al two"
    expect zsh "$name -- -" -dash
    expect zsh "$name --index=al" alpha "al two" alpha.txt

    expect fish "$name --names=" exact similar
    expect fish "$name --read-order=p" physical
    expect fish "$name --link=" hard reflink
    expect fish "$name --sizes al" alpha "al two"
    expect fish "$name --index=al" alpha "al two" alpha.txt
done

if [ "$status" -eq 0 ]; then
    echo "bash, zsh and fish complete option values and folders"
fi
exit "$status"
