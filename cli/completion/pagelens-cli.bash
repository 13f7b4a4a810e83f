# bash completion for pagelens-cli                                    -*- shell-script -*-
# Commands, their options and option values, database files for FILE, and for the second
# argument of 'records' and 'sql' (and the tables of 'schema') the table or query names that
# 'pagelens-cli tables' lists.

_pagelens_cli()
{
    # -s splits --option=value; bash-completion 2.11 tells so in split, later ones in was_split.
    local cur prev words cword split= was_split=
    _init_completion -s || return

    local commands="info tables records sql tree scan schema export objects vba extract"
    local scan_options="--mode --file-version --system-tables --code-page --password-file --help --version"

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
        --code-page)
            COMPREPLY=($(compgen -W "874 932 936 949 950 1250 1251 1252 1253 1254 1255 1256 1257 1258" -- "$cur"))
            return ;;
        --format)
            if [[ $command == export ]]; then
                COMPREPLY=($(compgen -W "sqlite sql csv tsv" -- "$cur"))
            elif [[ $command == objects ]]; then
                COMPREPLY=($(compgen -W "text json" -- "$cur"))
            elif [[ $command == vba ]]; then
                COMPREPLY=($(compgen -W "json" -- "$cur"))
            else
                COMPREPLY=($(compgen -W "csv tsv json" -- "$cur"))
            fi
            return ;;
        --dialect)
            COMPREPLY=($(compgen -W "postgresql sqlite" -- "$cur"))
            return ;;
        --values)
            COMPREPLY=($(compgen -W "display data" -- "$cur"))
            return ;;
        --binary)
            COMPREPLY=($(compgen -W "hex base64 omit" -- "$cur"))
            return ;;
        --ole)
            COMPREPLY=($(compgen -W "bytes file" -- "$cur"))
            return ;;
        --save-log | --password-file)
            _filedir
            return ;;
        --null | --delimiter | --schema)
            return ;;
    esac
    [[ $split == true || $was_split ]] && return

    local options
    case $command in
        info) options="$scan_options" ;;
        tables) options="$scan_options --hide-deleted --queries --relationships --details" ;;
        records) options="$scan_options --hide-deleted --format --values --null --binary --ole --no-header --delimiter" ;;
        sql | tree) options="$scan_options --hide-deleted" ;;
        scan) options="$scan_options --hide-deleted --save-log" ;;
        schema) options="$scan_options --hide-deleted --dialect" ;;
        export) options="$scan_options --hide-deleted --format --dialect --inserts --schema --force" ;;
        objects) options="$scan_options --hide-deleted --format" ;;
        vba) options="$scan_options --format --force --crlf" ;;
        extract) options="$scan_options --hide-deleted --force" ;;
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
                --mode | --file-version | --code-page | --password-file | --format | --values | --binary | --ole | --save-log | --null | --delimiter | --dialect | --schema) ((i++)) ;;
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
    if ((${#arguments[@]} == 1)) && [[ $command == export || $command == vba || $command == extract ]]; then
        _filedir
        return
    fi
    if ((${#arguments[@]} >= 1)) && [[ $command == schema ]] || { ((${#arguments[@]} == 1)) && [[ $command == records || $command == sql ]]; } ||
        { ((${#arguments[@]} == 2)) && [[ $command == extract ]]; }; then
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
