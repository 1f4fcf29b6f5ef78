# fish completion for quolmar-indent

# --keep takes any subset, comma-separated: the words not taken yet after the last comma.
function __quolmar_indent_keep
    set -l token (string replace -r -- '^--keep=' '' (commandline -ct))
    set -l taken (string replace -r -- '[^,]*$' '' $token)
    for word in comments continuations preprocessor
        contains -- $word (string split , -- $taken)
        or echo $taken$word
    end
end

complete -c quolmar-indent -s w -l width -x -d 'Spaces per brace level'
complete -c quolmar-indent -l eol -x -a 'auto lf crlf cr' -d 'Line end after every line'
complete -c quolmar-indent -l stamp -d 'Put the four stamp lines on top'
complete -c quolmar-indent -l no-stamp -d 'No stamp lines'
complete -c quolmar-indent -l pad-blank-lines -d 'Give an empty line the indent of its place'
complete -c quolmar-indent -s i -l in-place -d 'Rewrite each file, after a backup copy'
complete -c quolmar-indent -l backup-dir -x -a '(__fish_complete_directories)' -d 'Where -i puts the backups'
complete -c quolmar-indent -l no-backup -d '-i without backup copies'
complete -c quolmar-indent -l undo -d 'Put back the files the last -i run rewrote'
complete -c quolmar-indent -l check -d 'List the files that are not formatted'
complete -c quolmar-indent -l diff -d 'Print a unified diff to the formatted text'
complete -c quolmar-indent -l lines -x -d 'Re-indent only lines A:B'
complete -c quolmar-indent -s r -l recursive -d 'Format the files found in the folders given'
complete -c quolmar-indent -l ext -x -d 'Extensions to take, comma-separated'
complete -c quolmar-indent -l exclude -x -d 'Skip what the pattern names (.gitignore syntax)'
complete -c quolmar-indent -l no-ignore -d 'Walk what git and .quolmarignore ignore too'
complete -c quolmar-indent -l files-from -r -F -d 'Also take the names listed in FILE'
complete -c quolmar-indent -s 0 -l null -d 'The --files-from names end with NUL bytes'
complete -c quolmar-indent -l no-editorconfig -d 'Ignore .editorconfig files'
complete -c quolmar-indent -l assume-filename -r -F -d 'Take standard input as this path'
complete -c quolmar-indent -s j -l jobs -x -d 'Format N files at a time'
complete -c quolmar-indent -s q -l quiet -d 'Report errors only'
complete -c quolmar-indent -s v -l verbose -d 'Report every file and what became of it'
complete -c quolmar-indent -l color -x -a 'auto always never' -d 'Color in --diff'
complete -c quolmar-indent -l format -x -a 'text github json' -d 'The form of what --check reports'
complete -c quolmar-indent -l keep -x -a '(__quolmar_indent_keep)' -d 'Keep the leading blanks of these lines'
complete -c quolmar-indent -s h -l help -d 'Show the help and exit'
complete -c quolmar-indent -s V -l version -d 'Show the version and exit'
