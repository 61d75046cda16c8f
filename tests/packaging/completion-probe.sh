# Asks each shell's completion what it offers, the way the shell itself would when Tab is
# pressed. Sourced by the completion tests; every function prints one match a line.
#
#   probe_setup COMPLETIONS PROGRAM...  COMPLETIONS is the build's completions folder (bash/,
#                                       zsh/, fish/ inside); the programs are put on a PATH of
#                                       their own, since fish loads completions only for
#                                       commands it finds.
#   bash_matches WORD...                the words of the line, the last one being completed
#   zsh_matches LINE                    the line as typed, completed at its end
#   fish_matches LINE

probe_setup() {
    probe_completions=$(realpath "$1")
    shift
    probe_scratch=$(mktemp -d)
    trap 'rm -rf "$probe_scratch"' EXIT
    mkdir -p "$probe_scratch/bin" "$probe_scratch/home"
    local program
    for program in "$@"; do
        ln -s "$(realpath "$program")" "$probe_scratch/bin/$(basename "$program")"
    done
    local shell
    for shell in zsh fish; do
        if ! command -v "$shell" >/dev/null; then
            echo "$shell is not installed; scripts/install-deps.sh installs it" >&2
            exit 1
        fi
    done
}

bash_matches() {
    # compopt only works while bash itself is completing; here it has nothing to change.
    env -i PATH="$PATH" HOME="$probe_scratch/home" bash --norc --noprofile -c '
        compopt() { :; }
        source "$1/bash/$2"
        shift
        COMP_WORDS=("$@")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        COMP_LINE="${COMP_WORDS[*]}"
        COMP_POINT=${#COMP_LINE}
        if ! complete -p "${COMP_WORDS[0]}" >/dev/null 2>&1; then
            echo "FAIL: the bash completion installed as ${COMP_WORDS[0]} does not complete it" >&2
            exit 1
        fi
        _twinfind "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        ((${#COMPREPLY[@]} == 0)) || printf "%s\n" "${COMPREPLY[@]}"
    ' bash "$probe_completions" "$@"
}

# zsh completes only in an interactive shell with a line editor, so a second zsh runs on a
# pseudo-terminal: the line is typed with a Tab after it, every match that a completion
# function hands to compadd is printed between markers, and a mark after the completion ends
# says that all have come.
zsh_matches() {
    env -i PATH="$probe_scratch/bin:$PATH" HOME="$probe_scratch/home" TERM=dumb \
        timeout 60 zsh -f -c '
        zmodload zsh/zpty
        zpty probe zsh -f -i
        zpty -w probe "PROMPT=; fpath=(${(q)1} \$fpath); autoload -Uz compinit; compinit -u -D"
        zpty -w probe '\''compprefuncs=(capture_matches); comppostfuncs=(mark_end)'\''
        zpty -w probe '\''capture_matches() { compadd() { local -a m; builtin compadd -O m "$@"; print -rl -- "<match>"${^m}"</match>"; builtin compadd "$@"; }; }'\''
        zpty -w probe '\''mark_end() { print "<end>"; }; print "<ready>"'\''
        zpty -r probe line "*<ready>*"   # the command echoed
        zpty -r probe line "*<ready>*"   # its output
        zpty -w -n probe "$2"$'\''\t'\''
        zpty -r probe line "*<end>*"
        print -r -- "$line"
        zpty -d probe
    ' zsh "$probe_completions/zsh" "$1" | tr -d '\r' | grep -ao '<match>[^<]*</match>' |
        sed 's|^<match>\(.*\)</match>$|\1|' | awk '!seen[$0]++'
}

fish_matches() {
    env -i PATH="$probe_scratch/bin:$PATH" HOME="$probe_scratch/home" \
        XDG_CONFIG_HOME="$probe_scratch/home/.config" \
        XDG_DATA_HOME="$probe_scratch/home/.local/share" \
        fish -c 'set -g fish_complete_path $argv[1] $fish_complete_path; complete -C $argv[2]' \
        "$probe_completions/fish" "$1" | cut -f1
}
