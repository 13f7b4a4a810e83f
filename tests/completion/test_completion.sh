#!/usr/bin/env bash
# The bash completion of pagelens-cli, run through bash-completion as an interactive shell runs
# it: options of the commands and the values of the options that take one.
#   test_completion.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
library=/usr/share/bash-completion/bash_completion
if [[ ! -f $library ]]; then
    echo "bash-completion is not installed (scripts/install-deps.sh installs it)" >&2
    exit 1
fi
# shellcheck source=/dev/null
. "$library"
# shellcheck source=/dev/null
. "$source_dir/cli/completion/pagelens-cli.bash"

failures=0

# The candidates for the last word of a command line (a line ending in a blank starts a new,
# empty word), one line, separated by blanks.
candidates() {
    COMP_LINE=$1
    COMP_POINT=${#COMP_LINE}
    read -ra COMP_WORDS <<<"$COMP_LINE"
    [[ $COMP_LINE == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _pagelens_cli
    echo "${COMPREPLY[*]}"
}

# expect LINE WORDS: the candidates for LINE are exactly WORDS.
expect() {
    local got
    got=$(candidates "$1")
    if [[ $got != "$2" ]]; then
        echo "FAIL: '$1' completes to '$got', expected '$2'" >&2
        failures=$((failures + 1))
    fi
}

# Every command takes --code-page, with the code pages that the reader converts and 1252.
for command in info tables records sql tree scan schema export objects vba extract; do
    expect "pagelens-cli $command f.mdb --code" "--code-page"
done
expect "pagelens-cli records f.mdb --code-page " "874 932 936 949 950 1250 1251 1252 1253 1254 1255 1256 1257 1258"
expect "pagelens-cli tree f.mdb --code-page 125" "1250 1251 1252 1253 1254 1255 1256 1257 1258"
expect "pagelens-cli records f.mdb --mode " "standard advanced"
expect "pagelens-cli export f.mdb out.sqlite --for" "--format --force"
expect "pagelens-cli records f.mdb --code-page=93" "932 936"
expect "pagelens-cli o" "objects"
expect "pagelens-cli objects f.mdb --format " "text json"
expect "pagelens-cli vba f.mdb out --c" "--code-page --crlf"
expect "pagelens-cli ex" "export extract"
expect "pagelens-cli extract f.mdb out --f" "--file-version --force"
expect "pagelens-cli records f.mdb T --values data --ole " "bytes file"
expect "pagelens-cli tables f.mdb --d" "--details"

[[ $failures == 0 ]] || exit 1
echo "completion: all cases pass"
