#!/usr/bin/env bash
# A program's options, documented and completed everywhere: the option names that
# `PROGRAM --help` lists, the option entries of its manual page, and what the bash, zsh and
# fish completions offer after a dash must all be the same. Each difference is reported with
# the option and the file it is missing from (or must leave).
#
#   documented-options.sh PROGRAM MANUAL_PAGE COMPLETIONS_FOLDER
set -euo pipefail

program=$1
manual=$2
completions=$3
name=$(basename "$program")
source "$(dirname "${BASH_SOURCE[0]}")/completion-probe.sh"
probe_setup "$completions" "$program"

# The names at the start of a line that begins with options: "-0, --null", "--names=exact",
# "--min-size= size" (a manual page's tag after its font escapes are gone) give -0, --null,
# --names, --min-size.
leading_option_names() {
    awk '{
        s = $0
        sub(/^[ \t]+/, "", s)
        while (match(s, /^--?[A-Za-z0-9][-A-Za-z0-9]*/)) {
            print substr(s, 1, RLENGTH)
            s = substr(s, RLENGTH + 1)
            sub(/^=[^ ,]*/, "", s)
            sub(/^[ ,]+/, "", s)
        }
    }' | sort -u
}

# --help: the lines that begin, after two spaces, with an option.
help_options() {
    "$program" --help | grep -E '^  -' | leading_option_names
}

# The manual page: the tag lines of .TP and .TQ entries that begin with an option.
manual_options() {
    awk '
        tag { print; tag = 0; next }
        /^\.(TP|TQ)([ \t]|$)/ { tag = 1 }
    ' "$manual" |
        sed -e 's/\\f[BIRP]//g' -e 's/\\f(..//g' -e 's/\\-/-/g' -e 's/"//g' \
            -e 's/^\.[BIR]\{1,2\}[ \t]\{1,\}//' |
        sed -n '/^[ \t]*-/p' | leading_option_names
}

strip_values() {
    sed -n 's/=$//; /^-/p' | sort -u
}

status=0
# compare WHAT OPTIONS_FILE HINT: the options in OPTIONS_FILE against --help's.
compare() {
    local what=$1 found=$2 hint=$3 option
    for option in $(comm -23 "$scratch/help" "$found"); do
        echo "FAIL: $what lacks $option, which '$name --help' lists; $hint" >&2
        status=1
    done
    for option in $(comm -13 "$scratch/help" "$found"); do
        echo "FAIL: $what has $option, which '$name --help' does not list" >&2
        status=1
    done
}

scratch=$probe_scratch
help_options >"$scratch/help"
count=$(wc -l <"$scratch/help")
if [ "$count" -lt 10 ]; then
    echo "FAIL: found only $count options in '$name --help':" >&2
    cat "$scratch/help" >&2
    exit 1
fi

manual_options >"$scratch/manual"
compare "the manual page $(basename "$manual")" "$scratch/manual" \
    "add a .TP entry under OPTIONS whose tag line begins with it"

bash_matches "$name" - | strip_values >"$scratch/bash"
compare "the bash completion" "$scratch/bash" "add it to the options in completions/twinfind.bash"

zsh_matches "$name -" | strip_values >"$scratch/zsh"
compare "the zsh completion" "$scratch/zsh" "add an _arguments entry for it to completions/_twinfind"

fish_matches "$name -" | strip_values >"$scratch/fish"
compare "the fish completion" "$scratch/fish" "add a complete line for it to completions/twinfind.fish"

if [ "$status" -eq 0 ]; then
    echo "$count options of $name agree in --help, $(basename "$manual") and the bash, zsh" \
        "and fish completions"
fi
exit "$status"
