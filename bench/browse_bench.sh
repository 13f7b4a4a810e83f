#!/usr/bin/env bash
# The record grid's sort, filter and find-in-all times on the million-row file, beside its load.
#
#   bench/browse_bench.sh [PAGELENS_VIEWER] [ROWS] [OTHER_VIEWER]
#
# Runs the viewer unattended and offscreen BROWSE_RUNS times (default 3) on bench/out/table1_ROWS.mdb
# (made by run_bench.sh; default 1 000 000 rows) with PAGELENS_AUTOSCAN_BROWSE=1: each run loads
# Table1, then times, on the user-interface thread, the code that the worker runs for a sort by
# the first number column, by the first text column, by a column of distinct texts (a Long
# Integer column's texts, the worst case of a text sort), a filter over every column and a find
# in all tables. Prints every run and the median of each figure: wall time, CPU time of the
# thread (what the machine's other work disturbs least) and the peak of the resident memory
# over what was resident before, per line of the table. With OTHER_VIEWER (another build, say
# of the code before a change) the two take turns, run by run, and both medians are printed
# side by side with their ratio, so that the machine's drift weighs on both alike.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
viewer="${1:-$here/../build/app/pagelens}"
rows="${2:-1000000}"
other="${3:-}"
runs="${BROWSE_RUNS:-3}"
file="$here/out/table1_$rows.mdb"
for program in "$viewer" ${other:+"$other"}; do
    if [[ ! -x "$program" ]]; then
        echo "browse_bench.sh: no viewer at $program (build first)" >&2
        exit 1
    fi
done
if [[ ! -f "$file" ]]; then
    echo "browse_bench.sh: $file is missing (bench/run_bench.sh makes it)" >&2
    exit 1
fi

run_once() {  # viewer log run
    local runtime
    runtime="$(mktemp -d)"
    chmod 700 "$runtime"
    XDG_RUNTIME_DIR="$runtime" HOME="$runtime" QT_QPA_PLATFORM=offscreen PAGELENS_AUTOSCAN=1 PAGELENS_AUTOSCAN_QUIT=1 \
        PAGELENS_AUTOSCAN_TABLE=Table1 PAGELENS_AUTOSCAN_BROWSE=1 timeout 1800 "$1" "$file" 2>&1 |
        grep -E 'pagelens: (table loaded|sort by|filter|find in all)' | sed "s/^pagelens: /run $3: /" | tee -a "$2"
    rm -rf "$runtime"
}

# Prints "step<TAB>wall<TAB>cpu<TAB>bytes per line" medians of a log, one line per step.
medians() {
    awk '
        function median(list,    n, v, i, j, t) {
            n = split(list, v, " ")
            for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (v[j] + 0 < v[i] + 0) { t = v[i]; v[i] = v[j]; v[j] = t }
            return n == 0 ? "-" : v[int((n + 1) / 2)]
        }
        {
            line = $0; sub(/^run [0-9]+: /, "", line)
            if (line ~ /^table loaded/) { split(line, f, " "); wall["load of the table"] = wall["load of the table"] " " f[3]; next }
            what = line; sub(/ \(column.*/, "", what)
            if (!(what in seen)) { seen[what] = 1; order[++count] = what }
            if (match(line, /\) [0-9]+ ms,/)) wall[what] = wall[what] " " substr(line, RSTART + 2, RLENGTH - 6)
            if (match(line, /[0-9]+ ms CPU/)) cpu[what] = cpu[what] " " substr(line, RSTART, RLENGTH - 7)
            if (match(line, /\([0-9.-]+ bytes per line\)/)) per[what] = per[what] " " substr(line, RSTART + 1, RLENGTH - 17)
        }
        END {
            order[0] = "load of the table"
            for (i = 0; i <= count; ++i) { s = order[i]; printf "%s\t%s\t%s\t%s\n", s, median(wall[s]), median(cpu[s]), median(per[s]) }
        }' "$1"
}

log="$here/out/browse.log"
otherLog="$here/out/browse-other.log"
: >"$log"
: >"$otherLog"
for ((i = 1; i <= runs; ++i)); do
    run_once "$viewer" "$log" "$i"
    [[ -n "$other" ]] && run_once "$other" "$otherLog" "$i (other)"
done
echo
echo "Median of $runs runs ($rows rows; load average $(cut -d' ' -f1-3 /proc/loadavg)):"
if [[ -z "$other" ]]; then
    printf "  %-30s %10s %10s %16s\n" step "wall ms" "CPU ms" "peak bytes/line"
    medians "$log" | awk -F'\t' '{ printf "  %-30s %10s %10s %16s\n", $1, $2, $3, $4 }'
else
    sed -i 's/^run \([0-9]*\) (other): /run \1: /' "$otherLog"
    printf "  %-30s %19s %19s %19s\n" "" "wall ms" "CPU ms" "peak bytes/line"
    printf "  %-30s %6s %6s %5s %6s %6s %5s %6s %6s %5s\n" step other this ratio other this ratio other this ratio
    join -t $'\t' <(medians "$otherLog" | sort -t $'\t' -k1,1) <(medians "$log" | sort -t $'\t' -k1,1) | awk -F'\t' '
        function ratio(a, b) { return (a != "-" && b != "-" && b > 0) ? sprintf("%.1f", a / b) : "-" }
        { printf "  %-30s %6s %6s %5s %6s %6s %5s %6s %6s %5s\n", $1, $2, $5, ratio($2, $5), $3, $6, ratio($3, $6), $4, $7, ratio($4, $7) }'
    # Steps that only this viewer times.
    join -t $'\t' -v 2 <(medians "$otherLog" | sort -t $'\t' -k1,1) <(medians "$log" | sort -t $'\t' -k1,1) |
        awk -F'\t' '{ printf "  %-30s %6s %6s %5s %6s %6s %5s %6s %6s %5s\n", $1, "-", $2, "-", "-", $3, "-", "-", $4, "-" }'
fi
