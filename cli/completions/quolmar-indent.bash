# bash completion for quolmar-indent                       -*- shell-script -*-
# Self-contained: it works with or without the bash-completion package.

_quolmar_indent() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]} option='' prefix=''
    # --name=value: bash splits the word at "=" when COMP_WORDBREAKS holds it, as
    # it does by default; without that the word comes whole.
    if [[ $cur == = ]]; then
        option=$prev cur=''
    elif [[ $prev == = ]] && ((COMP_CWORD >= 2)); then
        option=${COMP_WORDS[COMP_CWORD - 2]}
    elif [[ $cur == --*=* ]]; then
        option=${cur%%=*} prefix=${cur%%=*}= cur=${cur#*=}
    else
        case $prev in
        -w | --width | --eol | --backup-dir | --lines | --ext | --exclude | --files-from | \
            --assume-filename | -j | --jobs | --color | --format | --keep)
            option=$prev ;;
        esac
    fi

    local words=''
    case $option in
    '') ;;
    --eol) words='auto lf crlf cr' ;;
    --color) words='auto always never' ;;
    --format) words='text github json' ;;
    --keep)
        # Any subset, comma-separated: offer the words not taken yet after the last comma.
        local taken=${cur%"${cur##*,}"} word
        for word in comments continuations preprocessor; do
            [[ ,$taken == *,$word,* ]] || words+=" $taken$word"
        done ;;
    --backup-dir)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -d -- "$cur")
        return ;;
    --files-from | --assume-filename)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        return ;;
    *) return ;; # a number, a range, a pattern: nothing to offer
    esac
    if [[ -n $option ]]; then
        mapfile -t COMPREPLY < <(compgen -P "$prefix" -W "$words" -- "$cur")
        [[ $option != --keep ]] || compopt -o nospace 2>/dev/null
        return
    fi

    if [[ $cur == -* ]]; then
        local options='-w --width= --eol= --stamp --no-stamp --pad-blank-lines -i --in-place
            --backup-dir= --no-backup --undo --check --diff --lines= -r --recursive --ext=
            --exclude= --no-ignore --files-from= -0 --null --no-editorconfig --assume-filename=
            -j --jobs= -q --quiet -v --verbose --color= --format= --keep= -h --help -V --version'
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
        # An option that takes a value goes on right after its "=".
        [[ ${#COMPREPLY[@]} -ne 1 || ${COMPREPLY[0]} != *= ]] || compopt -o nospace 2>/dev/null
        return
    fi
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
}
complete -F _quolmar_indent quolmar-indent
