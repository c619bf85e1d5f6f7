# fish completion for zarn.
# Install it as zarn.fish in ~/.config/fish/completions, or load it with `source`.

# Succeeds when the word under the cursor belongs to the command $argv[1]:
# "zarn" or a path such as "zarn SUBCOMMAND". A second argument narrows
# it: "fresh" when the command has no argument yet, "first" when it has no
# positional argument yet (both never after "--"), "pos N" when the word
# would be positional argument N (from 0), "from N" when it would be
# argument N or a later one. A lone "-" (standard input) is positional.
function __zarn_at
    set -l tokens (commandline -opc)
    set -e tokens[1]
    set -l cmd zarn
    set -l pending 0
    set -l seen 0
    set -l npos 0
    set -l ended 0
    for token in $tokens
        if test $pending = 1
            set pending 0
            continue
        end
        if test $ended = 1
            set npos (math $npos + 1)
            continue
        end
        if test "x$token" = x--
            set ended 1
            continue
        end
        if test "$cmd" = zarn
            if contains -- $token --out -O --chunk-size --pages -p --hook --max-file-size --output -o --jobs --processes
                set pending 1
                set seen 1
            else if string match -q -- '-?*' $token
                set seen 1
            else if test $seen = 0; and contains -- $token render help
                set cmd "$cmd $token"
                set seen 0
                set npos 0
            else
                set seen 1
                set npos (math $npos + 1)
            end
        else if test "$cmd" = 'zarn render'
            if contains -- $token --output -o --dpi
                set pending 1
                set seen 1
            else if string match -q -- '-?*' $token
                set seen 1
            else
                set seen 1
                set npos (math $npos + 1)
            end
        else if test "$cmd" = 'zarn help'
            if string match -q -- '-?*' $token
                set seen 1
            else
                set seen 1
                set npos (math $npos + 1)
            end
        end
    end
    test "$cmd" = $argv[1]; or return 1
    set -q argv[2]; or return 0
    switch $argv[2]
        case fresh
            test $seen = 0 -a $ended = 0; and return 0
        case first
            test $npos = 0 -a $ended = 0; and return 0
        case pos
            test $npos -eq $argv[3]; and return 0
        case from
            test $npos -ge $argv[3]; and return 0
    end
    return 1
end

complete -c zarn -n "__zarn_at zarn fresh" -a render -d 'Render pages to images'
complete -c zarn -n "__zarn_at zarn fresh" -a help -d 'Print the help of the program or of one of its subcommands'
complete -c zarn -n "__zarn_at zarn" -s O -l out -d 'Output mode' -x -a "text\\t'Plain text (default)' json\\t'Full document JSON' md\\tMarkdown"
complete -c zarn -n "__zarn_at zarn" -l chunk-size -d 'Chunk size in characters' -x
complete -c zarn -n "__zarn_at zarn" -s p -l pages -d 'Page range (e.g. "1-5", "3,7")' -x
complete -c zarn -n "__zarn_at zarn" -l hook -d 'Post-processing hook, run as `sh -c \'$HOOK\'` (repeatable)' -x
complete -c zarn -n "__zarn_at zarn" -l max-file-size -d 'Largest file to open (e.g. 256mb)' -x
complete -c zarn -n "__zarn_at zarn" -s o -l output -d 'Output file' -r -F
complete -c zarn -n "__zarn_at zarn" -l pretty -d 'Pretty-print JSON'
complete -c zarn -n "__zarn_at zarn" -s v -l verbose -d 'Show warnings on stderr'
complete -c zarn -n "__zarn_at zarn" -l jobs -d 'Worker threads' -x
complete -c zarn -n "__zarn_at zarn" -l processes -d 'Worker processes' -x
complete -c zarn -n "__zarn_at zarn" -s h -l help -d 'Print help'
complete -c zarn -n "__zarn_at zarn" -s V -l version -d 'Print version'
complete -c zarn -n "__zarn_at zarn from 0" -F

complete -c zarn -n "__zarn_at 'zarn render'" -s o -l output -d 'Output directory. Created if missing' -r -F
complete -c zarn -n "__zarn_at 'zarn render'" -l dpi -d 'Render DPI' -x
complete -c zarn -n "__zarn_at 'zarn render'" -s h -l help -d 'Print help'
complete -c zarn -n "__zarn_at 'zarn render' pos 0" -F
complete -c zarn -n "__zarn_at 'zarn render' from 1" -f

complete -c zarn -n "__zarn_at 'zarn help' pos 0" -f -a "render\\t'Render pages to images'"
complete -c zarn -n "__zarn_at 'zarn help' from 1" -f
