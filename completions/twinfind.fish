# fish completion for twinfind and twinfind-gui. The same file is installed for each program;
# its name says which one it completes.
set -l program (string replace -r '^.*/' '' -- (status filename) | string replace -r '\.fish$' '')

# Arguments are folders.
complete -c $program -f -a '(__fish_complete_directories)'

# What makes two files duplicates
complete -c $program -l names -x -a 'exact\t"identical names, without extension" similar\t"copy markers, digits, spaces, case and symbols ignored"' -d 'Identical or similar names'
complete -c $program -l sizes -d 'Equal sizes'
complete -c $program -l contents -d 'Identical contents, byte for byte'
complete -c $program -l created -d 'Creation dates in the same second'
complete -c $program -l modified -d 'Modification dates in the same second'
complete -c $program -l type -d 'Equal type codes'
complete -c $program -l creator -d 'Equal creator codes'
complete -c $program -l extension -d 'Equal extensions, ignoring case'
complete -c $program -l pictures -d 'Similar pictures'
complete -c $program -l similarity -x -a 'strict normal loose' -d 'How alike similar pictures must be'
complete -c $program -l resource-forks -d 'Compare resource forks too'
complete -c $program -l folders -d 'Whole folders of identical contents too'

# What to leave out
complete -c $program -l skip-invisible -d 'Leave out invisible files and folders'
complete -c $program -l packages-as-files -d 'Treat packages as single files'
complete -c $program -l skip-links -d 'Leave out symbolic links and alias files'
complete -c $program -l min-size -x -d 'Leave out files smaller than SIZE (k, m or g: steps of 1024)'
complete -c $program -l max-size -x -d 'Leave out files larger than SIZE (k, m or g: steps of 1024)'
complete -c $program -l include-ext -x -d 'Only files with these extensions (comma-separated)'
complete -c $program -l exclude-ext -x -d 'Leave out files with these extensions'
complete -c $program -l include-type -x -d 'Only files with these type codes'
complete -c $program -l exclude-type -x -d 'Leave out files with these type codes'
complete -c $program -l include-creator -x -d 'Only files with these creator codes'
complete -c $program -l exclude-creator -x -d 'Leave out files with these creator codes'
complete -c $program -l exclude-folder -x -a '(__fish_complete_directories)' -d 'A folder the search never enters'

# Reading
complete -c $program -l readers -x -d 'Read contents with N threads (1 to 64)'
complete -c $program -l read-order -x -a 'folder inode physical listing' -d 'The order files are read in'
complete -c $program -l cache -d 'Keep and use the digests of compared files between searches'
complete -c $program -l cache-clear -d 'Empty the digest cache first'

# Reference folders and keep rules
complete -c $program -l reference -x -a '(__fish_complete_directories)' -d 'A folder whose files are never acted on'
complete -c $program -l keep -x -a '(string replace -r "[^,]*\$" "" -- (commandline -ct | string replace -r "^--keep=" ""))(printf "%s\n" newest oldest largest smallest shortest-path longest-path first-start most-pixels path=)' -d 'The rules that choose the file to keep'

# Acting on the files not kept
complete -c $program -l trash -d 'Move the files not kept to the Trash'
complete -c $program -l link -x -a 'hard\t"hard links, on the same file system" reflink\t"shared blocks, on btrfs or XFS"' -d 'Replace the files not kept with links'
complete -c $program -l dry-run -d 'Print what the action would do, and change nothing'

# Saved results
complete -c $program -l save -r -F -d 'Also write the results to a file'
complete -c $program -l load -r -F -d 'Read saved results instead of searching'

# Output
complete -c $program -l summary -d 'A line before each group naming its size'
complete -c $program -l json -d 'One JSON array of groups'
complete -c $program -s 0 -l null -d 'End each path and each group with NUL'
complete -c $program -l index -r -F -d 'Also write an index of every file, as JSON Lines'
complete -c $program -s h -l help -d 'Show the options'
complete -c $program -l version -d 'Show the version'
