# bash completion for zarn.
# Load it with `source`, or install it in the bash-completion directory.

_zarn_offer() {
    local prefix=$1 word
    shift
    for word in "$@"; do
        if [[ $word == "$prefix"* ]]; then
            COMPREPLY+=("$word")
        fi
    done
}

_zarn_files() {
    local name
    compopt -o filenames 2>/dev/null
    while IFS= read -r name; do
        COMPREPLY+=("$name")
    done < <(compgen -f -- "$1")
}

_zarn() {
    local cur=${COMP_WORDS[COMP_CWORD]} cmd=zarn pending='' word
    local -i i seen=0 npos=0 ended=0
    COMPREPLY=()

    # Follow the words before the cursor into the innermost subcommand,
    # stepping over option values. `seen` tells whether that command has an
    # argument yet, `npos` counts its positional arguments and `ended` is set
    # after "--". A lone "-" (standard input) is positional.
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ -n $pending ]]; then
            # "--name=value" arrives as three words; the value is yet to come.
            [[ $word == '=' ]] || pending=''
            continue
        fi
        if ((ended)); then
            ((npos += 1))
            continue
        fi
        if [[ $word == -- ]]; then
            ended=1
            continue
        fi
        case $cmd in
        zarn)
            case $word in
            --out|-O|--chunk-size|--pages|-p|--hook|--max-file-size|--output|-o|--jobs|--processes)
                pending=$word
                seen=1
                ;;
            -?*)
                seen=1
                ;;
            *)
                if ((seen == 0)); then
                    case $word in
                    render|help)
                        cmd="$cmd $word"
                        seen=0
                        npos=0
                        continue
                        ;;
                    esac
                fi
                seen=1
                ((npos += 1))
                ;;
            esac
            ;;
        'zarn render')
            case $word in
            --output|-o|--dpi)
                pending=$word
                seen=1
                ;;
            -?*)
                seen=1
                ;;
            *)
                seen=1
                ((npos += 1))
                ;;
            esac
            ;;
        'zarn help')
            case $word in
            -?*)
                seen=1
                ;;
            *)
                seen=1
                ((npos += 1))
                ;;
            esac
            ;;
        esac
    done
    # The cursor right after "--name=".
    if [[ -n $pending && $cur == '=' ]]; then
        cur=''
    fi

    case $cmd in
    zarn)
        case $pending in
        --out|-O)
            _zarn_offer "$cur" text json md
            return 0
            ;;
        --output|-o)
            _zarn_files "$cur"
            return 0
            ;;
        ?*)
            # A number or free text: nothing to offer.
            return 0
            ;;
        esac
        if ((!ended)) && [[ $cur == -* ]]; then
            _zarn_offer "$cur" --out -O --chunk-size --pages -p --hook --max-file-size --output -o \
                --pretty --verbose -v --jobs --processes --help -h --version -V
            return 0
        fi
        if ((!ended && seen == 0)); then
            _zarn_offer "$cur" render help
        fi
        if ((npos >= 0)); then
            _zarn_files "$cur"
        fi
        ;;
    'zarn render')
        case $pending in
        --output|-o)
            _zarn_files "$cur"
            return 0
            ;;
        ?*)
            # A number or free text: nothing to offer.
            return 0
            ;;
        esac
        if ((!ended)) && [[ $cur == -* ]]; then
            _zarn_offer "$cur" --output -o --dpi --help -h
            return 0
        fi
        if ((npos == 0)); then
            _zarn_files "$cur"
        fi
        ;;
    'zarn help')
        if ((npos == 0)); then
            _zarn_offer "$cur" render
        fi
        ;;
    esac
    return 0
}

complete -F _zarn zarn
