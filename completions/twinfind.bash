# bash completion for twinfind and twinfind-gui                  -*- shell-script -*-
# Installed once for each program, as bash-completion loads completions by command name.

_twinfind() {
    local options='--names= --sizes --contents --created --modified --type --creator
        --extension --pictures --similarity= --resource-forks --folders --skip-invisible --packages-as-files --skip-links
        --min-size= --max-size= --include-ext= --exclude-ext= --include-type= --exclude-type=
        --include-creator= --exclude-creator= --exclude-folder= --readers= --read-order= --cache --cache-clear
        --reference= --keep= --trash --link= --dry-run --save= --load= --summary --json -0
        --null --index= -h --help --version'
    local cur=${COMP_WORDS[COMP_CWORD]} prev=
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    local IFS=$'\n'
    COMPREPLY=()

    # After "--" every word is a folder.
    local i options_ended=
    for ((i = 1; i < COMP_CWORD; i++)); do
        if [[ ${COMP_WORDS[i]} == -- ]]; then
            options_ended=1
            break
        fi
    done

    if [[ -z $options_ended ]]; then
        # An option's value. bash splits "--names=ex" into "--names", "=" and "ex" when "="
        # breaks words, as it does by default, and then replaces only the text after "=";
        # otherwise the word is whole, and so is its replacement.
        local option= value= whole=
        if [[ $cur == = ]] && ((COMP_CWORD > 1)); then
            option=$prev
        elif [[ $prev == = ]] && ((COMP_CWORD > 2)); then
            option=${COMP_WORDS[COMP_CWORD - 2]} value=$cur
        elif [[ $cur == --*=* ]]; then
            option=${cur%%=*} value=${cur#*=} whole=1
        fi
        if [[ -n $option ]]; then
            local values= head=
            case $option in
            --names) values=$'exact\nsimilar' ;;
            --read-order) values=$'folder\ninode\nphysical\nlisting' ;;
            --link) values=$'hard\nreflink' ;;
            --similarity) values=$'strict\nnormal\nloose' ;;
            --keep)
                # A list: the rule after the last comma is completed, the ones before stay.
                values=$'newest\noldest\nlargest\nsmallest\nshortest-path\nlongest-path\nfirst-start\nmost-pixels\npath='
                [[ $value == *,* ]] && head=${value%,*}, value=${value##*,}
                compopt -o nospace
                ;;
            --reference | --exclude-folder | --save | --load | --index)
                compopt -o filenames
                if [[ $option == --reference || $option == --exclude-folder ]]; then
                    COMPREPLY=($(compgen -d -- "$value"))
                else
                    COMPREPLY=($(compgen -f -- "$value"))
                fi
                [[ -n $whole ]] && COMPREPLY=("${COMPREPLY[@]/#/$option=}")
                return 0
                ;;
            esac
            # Sizes, lists and numbers are the user's to type.
            [[ -n $values ]] || return 0
            COMPREPLY=($(compgen -W "$values" -- "$value"))
            [[ -n $head ]] && COMPREPLY=("${COMPREPLY[@]/#/$head}")
            [[ -n $whole ]] && COMPREPLY=("${COMPREPLY[@]/#/$option=}")
            return 0
        fi

        if [[ $cur == -* ]]; then
            IFS=$' \t\n'
            COMPREPLY=($(compgen -W "$options" -- "$cur"))
            # An option that takes a value goes on with the value, not with a space.
            if ((${#COMPREPLY[@]} == 1)) && [[ ${COMPREPLY[0]} == *= ]]; then
                compopt -o nospace
            fi
            return 0
        fi
    fi

    compopt -o filenames
    COMPREPLY=($(compgen -d -- "$cur"))
    return 0
}
complete -F _twinfind twinfind twinfind-gui
