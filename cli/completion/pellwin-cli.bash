# bash completion for pellwin-cli
_pellwin_cli() {
    local cur prev words cword
    _init_completion || return

    local commands="info export table report graph trend check help"
    local command="" i
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            --coefficients|--limits) ((i++)) ;;
            -*) ;;
            *) command=${words[i]}; break ;;
        esac
    done

    case $prev in
        --coefficients|--limits|--png|--svg|--view)
            _filedir
            return ;;
        -o|--output)
            if [[ $command == export ]]; then _filedir -d; else _filedir; fi
            return ;;
        --output-dir)
            _filedir -d
            return ;;
        --payload)
            COMPREPLY=($(compgen -W "A B" -- "$cur"))
            return ;;
        --time-zone)
            COMPREPLY=($(compgen -W "UTC Local" -- "$cur"))
            return ;;
        --channels|--channel|--from|--to|--line|--size)
            return ;;
    esac

    local options
    case $command in
        "") options="--coefficients --limits --strict --help --version" ;;
        info) options="--payload --strict --help" ;;
        export) options="--payload --strict -o --output-dir --help" ;;
        table) options="--payload --channels --from --to -o --output --help" ;;
        report) options="--help" ;;
        graph) options="--payload --line --png --size --help" ;;
        trend) options="--payload --channel --from --to --stats --view --png --svg --size --time-zone --limits --help" ;;
        check) options="--payload --channels --from --to -o --output --limits --help" ;;
        help) COMPREPLY=($(compgen -W "${commands% help}" -- "$cur")); return ;;
    esac

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
    elif [[ -z $command ]]; then
        COMPREPLY=($(compgen -W "$commands" -- "$cur"))
    elif [[ $command == report ]]; then
        COMPREPLY=($(compgen -W "A B" -- "$cur"))
    else
        _filedir
    fi
} &&
    complete -F _pellwin_cli pellwin-cli
