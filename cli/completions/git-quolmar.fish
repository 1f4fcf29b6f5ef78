# fish completion for git-quolmar; git's completion passes "git quolmar" on to it.

complete -c git-quolmar -l staged -d 'Take the lines staged for commit'
complete -c git-quolmar -l cached -d 'Take the lines staged for commit'
complete -c git-quolmar -l diff -d 'Print a unified diff instead of rewriting'
complete -c git-quolmar -l check -d 'List the files whose changed lines are not formatted'
complete -c git-quolmar -s w -l width -x -d 'Spaces per level, passed on to quolmar-indent'
complete -c git-quolmar -l eol -x -a 'auto lf crlf cr' -d 'The line end, passed on to quolmar-indent'
complete -c git-quolmar -l no-editorconfig -d 'Ignore .editorconfig files'
complete -c git-quolmar -s h -l help -d 'Show the help and exit'
# The commit to compare with, when git's completion is loaded to list them.
complete -c git-quolmar -n 'functions -q __fish_git_refs' -a '(__fish_git_refs)' -d Commit
