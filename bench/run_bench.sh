#!/usr/bin/env bash
# Scan and table-load benchmark on large generated databases.
#
#   bench/run_bench.sh [PAGELENS_CLI] [SCRATCH_DIR]
#
# Grows Table1 of a small Jet 4 database to 100 000 and 1 000 000 rows (grow_mdb.py, kept in
# the scratch directory between runs), then reports wall time, rows per second and peak
# memory of `pagelens-cli scan`, of `pagelens-cli records ... > /dev/null` (CSV), of
# `pagelens-cli export ... OUT.sqlite` and of
# `cat FILE > /dev/null` as the physical reference. Files are read with a warm page cache.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
cli="${1:-$root/build/cli/pagelens-cli}"
scratch="${2:-${TMPDIR:-/tmp}/pagelens-bench}"
grow="${GROW_MDB:-$root/../shared/tools/grow_mdb.py}"
sizes="${BENCH_ROWS:-100000 1000000}"

if [[ ! -x "$cli" ]]; then
    echo "run_bench.sh: no pagelens-cli at $cli (build first)" >&2
    exit 1
fi
if [[ ! -f "$grow" ]]; then
    echo "run_bench.sh: grow_mdb.py not found at $grow (set GROW_MDB)" >&2
    exit 1
fi
seed="$root/../shared/fixtures/jackcess-V2000/testV2000.mdb"
[[ -f "$seed" ]] || seed="$root/tests/data/testV1997.mdb"
mkdir -p "$scratch"

# Runs a command under /usr/bin/time -v; prints "wall_seconds cpu_seconds peak_kib". The wall
# time is taken around the command with microsecond resolution.
measure() {
    local log="$scratch/time.log"
    local start=$EPOCHREALTIME
    /usr/bin/time -v -o "$log" "$@" >/dev/null 2>"$scratch/stderr.log" || {
        echo "run_bench.sh: failed: $*" >&2
        cat "$scratch/stderr.log" >&2
        exit 1
    }
    local end=$EPOCHREALTIME
    awk -F': ' -v start="$start" -v end="$end" '
        /User time \(seconds\)/ { cpu += $2 }
        /System time \(seconds\)/ { cpu += $2 }
        /Maximum resident set size/ { m = $2 }
        END { printf "%.3f %.2f %d\n", end - start, cpu, m }' "$log"
}

report() {  # rows wall cpu peak_kib name
    printf "  %-8s %8.3f s wall %7.2f s cpu %12.0f rows/s %8.1f MiB peak\n" "$5" "$2" "$3" \
        "$(awk -v r="$1" -v w="$2" 'BEGIN { print (w > 0 ? r / w : 0) }')" \
        "$(awk -v k="$4" 'BEGIN { print k / 1024 }')"
}

echo "seed: $seed"
for rows in $sizes; do
    file="$scratch/table1_$rows.mdb"
    if [[ ! -f "$file" ]]; then
        python3 "$grow" --seq E "$seed" Table1 "$rows" "$file" >/dev/null
    fi
    bytes=$(stat -c %s "$file")
    echo "Table1 with $rows rows: $file ($((bytes / 1048576)) MiB)"
    cat "$file" >/dev/null  # warm the page cache
    read -r wall cpu peak < <(measure cat "$file")
    report "$rows" "$wall" "$cpu" "$peak" "cat"
    read -r wall cpu peak < <(measure "$cli" scan "$file")
    report "$rows" "$wall" "$cpu" "$peak" "scan"
    read -r wall cpu peak < <(measure "$cli" records "$file" Table1)
    report "$rows" "$wall" "$cpu" "$peak" "records"
    records_wall=$wall
    # The save of the same table into a new SQLite database; the goal is at most twice the
    # time of records to CSV.
    read -r wall cpu peak < <(measure "$cli" export "$file" "$scratch/export_$rows.sqlite" --force)
    report "$rows" "$wall" "$cpu" "$peak" "export"
    awk -v e="$wall" -v r="$records_wall" 'BEGIN { printf "  export/records %.2f (goal: at most 2)\n", r > 0 ? e / r : 0 }'
done
