# bash completion for "git quolmar"                        -*- shell-script -*-
# git's own completion calls _git_quolmar for "git quolmar", with its helpers at hand.

_git_quolmar() {
    case $cur in
    --eol=*) __gitcomp "auto lf crlf cr" "" "${cur#--eol=}"; return ;;
    --width=*) return ;;
    --*)
        __git_has_doubledash && return
        __gitcomp "--staged --cached --diff --check --width= --eol= --no-editorconfig --help"
        return ;;
    esac
    if __git_has_doubledash; then
        __git_complete_index_file "--cached --others --exclude-standard"
    else
        __git_complete_refs
    fi
}
