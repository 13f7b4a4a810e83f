# bash completion for pagelens-cli                                    -*- shell-script -*-
# Commands, their options and option values, database files for FILE, and for the second
# argument of 'records' and 'sql' the table or query names that 'pagelens-cli tables' lists.

_pagelens_cli()
{
    local cur prev words cword
    _init_completion -s || return

    local commands="info tables records sql tree scan"
    local scan_options="--mode --file-version --system-tables --help --version"

    if ((cword == 1)); then
        COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
        return
    fi
    local command=${words[1]}

    case $prev in
        --mode)
            COMPREPLY=($(compgen -W "standard advanced" -- "$cur"))
            return ;;
        --file-version)
            COMPREPLY=($(compgen -W "auto 97 2000 2003 2007 2010 2013 2016 2019" -- "$cur"))
            return ;;
        --format)
            COMPREPLY=($(compgen -W "csv tsv json" -- "$cur"))
            return ;;
        --values)
            COMPREPLY=($(compgen -W "display data" -- "$cur"))
            return ;;
        --binary)
            COMPREPLY=($(compgen -W "hex base64 omit" -- "$cur"))
            return ;;
        --save-log)
            _filedir
            return ;;
        --null | --delimiter)
            return ;;
    esac
    [[ $was_split ]] && return

    local options
    case $command in
        info) options="$scan_options" ;;
        tables) options="$scan_options --hide-deleted --queries --relationships" ;;
        records) options="$scan_options --hide-deleted --format --values --null --binary --no-header --delimiter" ;;
        sql | tree) options="$scan_options --hide-deleted" ;;
        scan) options="$scan_options --hide-deleted --save-log" ;;
        *) return ;;
    esac

    # The arguments given so far, options and their values left out.
    local -a arguments=()
    local i ended=
    for ((i = 2; i < cword; i++)); do
        local w=${words[i]}
        if [[ ! $ended && $w == -- ]]; then
            ended=1
        elif [[ ! $ended && $w == -* ]]; then
            case $w in
                --mode | --file-version | --format | --values | --binary | --save-log | --null | --delimiter) ((i++)) ;;
            esac
        else
            arguments+=("$w")
        fi
    done

    if [[ $cur == -* && ! $ended ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
        return
    fi

    if ((${#arguments[@]} == 0)); then
        _filedir '@(mdb|MDB|accdb|ACCDB|mde|MDE|accde|ACCDE)'
        return
    fi
    if ((${#arguments[@]} == 1)) && [[ $command == records || $command == sql ]]; then
        local file=${arguments[0]}
        file=${file/#\~/$HOME}
        local listing=
        [[ $command == sql ]] && listing=--queries
        local IFS=$'\n'
        COMPREPLY=($(compgen -W "$(pagelens-cli tables $listing -- "$file" 2>/dev/null)" -- "$cur"))
        # Names may hold blanks: quote them for the command line.
        local j
        for j in "${!COMPREPLY[@]}"; do
            COMPREPLY[j]=$(printf '%q' "${COMPREPLY[j]}")
        done
    fi
} &&
    complete -F _pagelens_cli pagelens-cli
