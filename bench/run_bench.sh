#!/usr/bin/env bash
# Scan, record-export and viewer benchmark on large generated databases.
#
#   bench/run_bench.sh [PAGELENS_CLI] [SCRATCH_DIR] [PAGELENS_VIEWER]
#
# Grows Table1 of a small Jet 4 database to 100 000 and 1 000 000 rows, and with BENCH_BIG=1
# also to 17 000 000 rows (grow_mdb.py; the files stay in the scratch directory between runs,
# by default bench/out). For each file it prints, measured in the same run with a warm page
# cache:
#   cat       reading the whole file (the physical reference for the scan)
#   scan      `pagelens-cli scan`
#   records   `pagelens-cli records FILE Table1 > /dev/null` (CSV), with rows/s and peak memory
#   mdb       Debian's `mdb-export` on the same table, when it is installed, and the speed-up of
#             records over it (on CPU time, which the other work of a shared machine disturbs
#             least, and on wall time)
#   viewer    the desktop viewer run unattended (offscreen): the record grid's bytes over the
#             table's CSV size, the time from the click to the first lines in the grid and the
#             longest pause of the user-interface thread
# BENCH_ROWS="N ..." picks other sizes; BENCH_MDBTOOLS=0 skips installing mdbtools.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
cli="${1:-$root/build/cli/pagelens-cli}"
scratch="${2:-$here/out}"
viewer="${3:-$(dirname "$(dirname "$cli")")/app/pagelens}"
grow="${GROW_MDB:-$root/../shared/tools/grow_mdb.py}"
sizes="${BENCH_ROWS:-100000 1000000}"
if [[ -z "${BENCH_ROWS:-}" && "${BENCH_BIG:-0}" == 1 ]]; then
    sizes="$sizes 17000000"
fi

if [[ ! -x "$cli" ]]; then
    echo "run_bench.sh: no pagelens-cli at $cli (build first)" >&2
    exit 1
fi
if [[ ! -f "$grow" ]]; then
    echo "run_bench.sh: grow_mdb.py not found at $grow (set GROW_MDB)" >&2
    exit 1
fi
seed="${BENCH_SEED:-$(dirname "$grow")/../fixtures/jackcess-V2000/testV2000.mdb}"
[[ -f "$seed" ]] || seed="$root/tests/data/testV1997.mdb"
mkdir -p "$scratch"

# The comparison tool is only wanted here, so it is installed here (Debian's package).
if ! command -v mdb-export >/dev/null 2>&1 && [[ "${BENCH_MDBTOOLS:-1}" != 0 ]] && [[ "$(id -u)" == 0 ]] &&
    command -v apt-get >/dev/null 2>&1; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq mdbtools >/dev/null 2>&1 || true
fi
have_mdb=0
command -v mdb-export >/dev/null 2>&1 && have_mdb=1

# Runs a command under /usr/bin/time -v with its output thrown away; prints
# "wall_seconds cpu_seconds peak_kib". The wall time is taken around the command.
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

# The viewer, unattended and offscreen: opens the file, scans, clicks Table1 and quits when the
# load is done. Prints "grid_bytes first_lines_ms longest_pause_ms".
viewer_run() {
    local file="$1" runtime
    runtime="$(mktemp -d)"
    chmod 700 "$runtime"
    local log="$scratch/viewer.log"
    if ! XDG_RUNTIME_DIR="$runtime" HOME="$runtime" QT_QPA_PLATFORM=offscreen PAGELENS_AUTOSCAN=1 \
        PAGELENS_AUTOSCAN_QUIT=1 PAGELENS_AUTOSCAN_TABLE=Table1 timeout 1800 "$viewer" "$file" >"$log" 2>&1; then
        rm -rf "$runtime"
        echo "- - -"
        return
    fi
    rm -rf "$runtime"
    awk '/longest pause/ { for (i = 1; i <= NF; ++i) if ($i == "thread") pause = $(i + 1) }
         /record grid/ { for (i = 1; i <= NF; ++i) { if ($i == "in") bytes = $(i + 1); if ($i == "lines" && $(i + 1) ~ /^-?[0-9]+$/) first = $(i + 1) } }
         END { printf "%s %s %s\n", (bytes == "" ? "-" : bytes), (first == "" ? "-" : first), (pause == "" ? "-" : pause) }' "$log"
}

echo "seed: $seed"
[[ $have_mdb == 1 ]] || echo "mdb-export is not installed: no comparison"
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
    read -r rwall rcpu peak < <(measure "$cli" records "$file" Table1)
    report "$rows" "$rwall" "$rcpu" "$peak" "records"
    if [[ $have_mdb == 1 ]]; then
        read -r mwall mcpu peak < <(measure mdb-export "$file" Table1)
        report "$rows" "$mwall" "$mcpu" "$peak" "mdb"
        awk -v mc="$mcpu" -v rc="$rcpu" -v mw="$mwall" -v rw="$rwall" 'BEGIN {
            printf "  speed-up over mdb-export: %.1fx on CPU time, %.1fx on wall time\n",
                (rc > 0 ? mc / rc : 0), (rw > 0 ? mw / rw : 0) }'
    fi
    if [[ -x "$viewer" ]]; then
        csv=$("$cli" records "$file" Table1 2>/dev/null | wc -c)
        read -r grid first pause < <(viewer_run "$file")
        awk -v g="$grid" -v c="$csv" -v f="$first" -v p="$pause" 'BEGIN {
            if (g == "-") { print "  viewer   did not finish"; exit }
            printf "  viewer   grid %.1f MiB = %.2f x the CSV size (%.1f MiB); first lines %s ms after the click; longest UI pause %s ms\n",
                g / 1048576, (c > 0 ? g / c : 0), c / 1048576, f, p }'
    fi
done
