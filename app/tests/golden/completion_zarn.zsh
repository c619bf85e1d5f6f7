#compdef zarn

# zsh completion for zarn.
# Install it as _zarn in a directory on $fpath, or load it with `source`.

_zarn() {
    local cmd=zarn pending='' word
    # Not "options" or "commands": zsh already uses those names.
    local -a option_list value_list command_list
    integer i seen=0 npos=0 ended=0 ret=1

    # Follow the words before the cursor into the innermost subcommand,
    # stepping over option values. `seen` tells whether that command has an
    # argument yet, `npos` counts its positional arguments and `ended` is set
    # after "--". A lone "-" (standard input) is positional.
    for (( i = 2; i < CURRENT; i++ )); do
        word=${words[i]}
        if [[ -n $pending ]]; then
            pending=''
            continue
        fi
        if (( ended )); then
            (( npos += 1 ))
            continue
        fi
        if [[ $word == -- ]]; then
            ended=1
            continue
        fi
        case $cmd in
        (zarn)
            case $word in
            (--out|-O|--chunk-size|--pages|-p|--hook|--max-file-size|--output|-o|--jobs|--processes)
                pending=$word
                seen=1
                ;;
            (-?*)
                seen=1
                ;;
            (*)
                if (( seen == 0 )); then
                    case $word in
                    (render|help)
                        cmd="$cmd $word"
                        seen=0
                        npos=0
                        continue
                        ;;
                    esac
                fi
                seen=1
                (( npos += 1 ))
                ;;
            esac
            ;;
        ('zarn render')
            case $word in
            (--output|-o|--dpi)
                pending=$word
                seen=1
                ;;
            (-?*)
                seen=1
                ;;
            (*)
                seen=1
                (( npos += 1 ))
                ;;
            esac
            ;;
        ('zarn help')
            case $word in
            (-?*)
                seen=1
                ;;
            (*)
                seen=1
                (( npos += 1 ))
                ;;
            esac
            ;;
        esac
    done
    # "--name=value" is one word: complete the part after the "=".
    if [[ -z $pending && $PREFIX == --*=* ]]; then
        pending=${PREFIX%%=*}
        compset -P 1 '*='
    fi

    case $cmd in
    (zarn)
        case $pending in
        (--out|-O)
            value_list=(
                'text:Plain text (default)'
                'json:Full document JSON'
                md:Markdown
            )
            _describe -t values MODE value_list && ret=0
            return $ret
            ;;
        (--chunk-size)
            _message CHUNK_SIZE
            return $ret
            ;;
        (--pages|-p)
            _message PAGES
            return $ret
            ;;
        (--hook)
            _message HOOK
            return $ret
            ;;
        (--max-file-size)
            _message MAX_FILE_SIZE
            return $ret
            ;;
        (--output|-o)
            _files && ret=0
            return $ret
            ;;
        (--jobs)
            _message JOBS
            return $ret
            ;;
        (--processes)
            _message PROCESSES
            return $ret
            ;;
        esac
        if (( ! ended )) && [[ $PREFIX == -* ]]; then
            option_list=(
                '--out:Output mode'
                '-O:Output mode'
                '--chunk-size:Chunk size in characters'
                '--pages:Page range (e.g. "1-5", "3,7")'
                '-p:Page range (e.g. "1-5", "3,7")'
                '--hook:Post-processing hook, run as `sh -c '\''$HOOK'\''` (repeatable)'
                '--max-file-size:Largest file to open (e.g. 256mb)'
                '--output:Output file'
                '-o:Output file'
                '--pretty:Pretty-print JSON'
                '--verbose:Show warnings on stderr'
                '-v:Show warnings on stderr'
                '--jobs:Worker threads'
                '--processes:Worker processes'
                '--help:Print help'
                '-h:Print help'
                '--version:Print version'
                '-V:Print version'
            )
            _describe -t options 'option' option_list && ret=0
            return $ret
        fi
        if (( ! ended && seen == 0 )); then
            command_list=(
                'render:Render pages to images'
                'help:Print the help of the program or of one of its subcommands'
            )
            _describe -t commands 'command' command_list && ret=0
        fi
        if (( npos >= 0 )); then
            _files && ret=0
        fi
        ;;
    ('zarn render')
        case $pending in
        (--output|-o)
            _files && ret=0
            return $ret
            ;;
        (--dpi)
            _message DPI
            return $ret
            ;;
        esac
        if (( ! ended )) && [[ $PREFIX == -* ]]; then
            option_list=(
                '--output:Output directory. Created if missing'
                '-o:Output directory. Created if missing'
                '--dpi:Render DPI'
                '--help:Print help'
                '-h:Print help'
            )
            _describe -t options 'option' option_list && ret=0
            return $ret
        fi
        if (( npos == 0 )); then
            _files && ret=0
        fi
        ;;
    ('zarn help')
        if (( npos == 0 )); then
            value_list=(
                'render:Render pages to images'
            )
            _describe -t values COMMAND value_list && ret=0
        fi
        ;;
    esac
    return $ret
}

# Autoloaded from $fpath the file is the function's body: define it and
# complete. Loaded with `source`, register it.
if [[ ${funcstack[1]} == _zarn ]]; then
    _zarn "$@"
else
    compdef _zarn zarn
fi
