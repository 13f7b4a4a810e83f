#!/usr/bin/env bash
# Scan, record-export, SQLite-export and viewer benchmark on large generated databases.
#
#   bench/run_bench.sh [PAGELENS_CLI] [SCRATCH_DIR] [PAGELENS_VIEWER]
#
# Grows Table1 of a small Jet 4 database to 100 000 and 1 000 000 rows, and with BENCH_BIG=1
# also to 17 000 000 rows, with grow_mdb.py from the shared tools beside the repository
# (../shared/tools; GROW_MDB names another place). The files stay in the scratch directory
# between runs, by default bench/out; a file already there is used as it is, so the tool is
# only needed the first time. For each file it prints, measured in the same run with a warm
# page cache:
#   cat       reading the whole file (the physical reference for the scan)
#   scan      `pagelens-cli scan`, and its time over the time of cat
#   records   `pagelens-cli records FILE Table1 > /dev/null` (CSV), with rows/s, peak memory and
#             the cost per row in ns (CPU and wall), which stays flat from 100 000 rows up when
#             the work per row does not grow with the table
#   mdb       Debian's `mdb-export` on the same table, when it is installed, and the speed-up of
#             records over it (on CPU time, which the other work of a shared machine disturbs
#             least, and on wall time)
#   export    `pagelens-cli export FILE OUT.sqlite --force`, and its time over the time of
#             records to CSV (the export's goal is set against SQLite's own floor:
#             bench/run_load_bench.sh)
#   viewer    the desktop viewer run unattended (offscreen): the record grid's bytes over the
#             table's CSV size, the time from the click to the first lines in the grid and to
#             the last, the longest pause of the user-interface thread and the viewer's peak memory
# and at the end one summary table. Each command runs BENCH_REPEAT times (default 5; the slow
# commands once on files of more than 500 MiB) and the fastest run counts.
# BENCH_ROWS="N ..." picks other sizes; BENCH_MDBTOOLS=0 skips installing mdbtools;
# BENCH_VIEWER=0 skips the viewer.
#
# Then the extraction: Table1 of tests/data/complexDataTestV2007.accdb grown by
# make_attachment_bench.py to BENCH_ATTACHMENTS rows (default 100 000; 0 skips it), each with
# one small attachment, and `pagelens-cli extract FILE OUT Table1 attach-data` into the scratch
# directory, in files per second, beside its floor: bench_file_floor (BENCH_FLOOR names it)
# writing the same number of files of the same size in the same folder layout with plain
# mkdir/open/write/close calls, in the same run, the two taking turns. OUT lies in /dev/shm
# where the system offers it (BENCH_EXTRACT_DIR names another folder: the disk's own cost of
# making 100 000 files then shows in both).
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
mkdir -p "$scratch"
seed="${BENCH_SEED:-$(dirname "$grow")/../fixtures/jackcess-V2000/testV2000.mdb}"

# The comparison tool is only wanted here, so it is installed here (Debian's package).
if ! command -v mdb-export >/dev/null 2>&1 && [[ "${BENCH_MDBTOOLS:-1}" != 0 ]] && [[ "$(id -u)" == 0 ]] &&
    command -v apt-get >/dev/null 2>&1; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq mdbtools >/dev/null 2>&1 || true
fi
have_mdb=0
command -v mdb-export >/dev/null 2>&1 && have_mdb=1
have_viewer=0
[[ -x "$viewer" && "${BENCH_VIEWER:-1}" != 0 ]] && have_viewer=1

# Runs a command under /usr/bin/time -v with its output thrown away; prints
# "wall_seconds cpu_seconds peak_kib". The wall time is taken around the command.
measure_once() {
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

# The fastest of `repeat` runs (by wall time), with the largest peak memory of them.
measure() {
    local best="" r w c m i
    for ((i = 0; i < repeat; i++)); do
        r=$(measure_once "$@")
        read -r w c m <<<"$r"
        if [[ -z "$best" ]]; then
            best="$w $c $m"
        else
            best=$(awk -v b="$best" -v w="$w" -v c="$c" -v m="$m" 'BEGIN {
                split(b, x, " "); peak = (m > x[3] ? m : x[3])
                if (w < x[1]) printf "%s %s %d\n", w, c, peak; else printf "%s %s %d\n", x[1], x[2], peak }')
        fi
    done
    echo "$best"
}

report() {  # rows wall cpu peak_kib name; rows 0 leaves out rows/s
    local rate=""
    [[ $1 != 0 ]] && rate=$(awk -v r="$1" -v w="$2" 'BEGIN { printf "%12.0f rows/s", (w > 0 ? r / w : 0) }')
    printf "  %-8s %8.3f s wall %7.2f s cpu %8.1f MiB peak %s\n" "$5" "$2" "$3" \
        "$(awk -v k="$4" 'BEGIN { print k / 1024 }')" "$rate"
}

# The viewer, unattended and offscreen: opens the file, scans, clicks Table1 and quits when the
# load is done. Prints "grid_bytes first_lines_ms longest_pause_ms peak_kib".
viewer_run() {
    local file="$1" runtime
    runtime="$(mktemp -d)"
    chmod 700 "$runtime"
    local log="$scratch/viewer.log"
    if ! XDG_RUNTIME_DIR="$runtime" HOME="$runtime" QT_QPA_PLATFORM=offscreen PAGELENS_AUTOSCAN=1 \
        PAGELENS_AUTOSCAN_QUIT=1 PAGELENS_AUTOSCAN_TABLE=Table1 PAGELENS_AUTOSCAN_BROWSE=1 /usr/bin/time -v -o "$scratch/viewer.time" \
        timeout 1800 "$viewer" "$file" >"$log" 2>&1; then
        rm -rf "$runtime"
        echo "- - - - -"
        return
    fi
    rm -rf "$runtime"
    # The sort, filter times of the loaded table (to stderr of this function's caller).
    grep -E 'pagelens: (sort by|filter|find in all)' "$log" | sed 's/^pagelens: /  viewer   /' >&2
    awk '/longest pause/ { for (i = 1; i <= NF; ++i) if ($i == "thread") pause = $(i + 1) }
         /record grid/ { for (i = 1; i <= NF; ++i) { if ($i == "in") bytes = $(i + 1); if ($i == "lines" && $(i + 1) ~ /^-?[0-9]+$/) first = $(i + 1) } }
         /table loaded/ { for (i = 1; i <= NF; ++i) if ($i == "loaded") loaded = $(i + 1) }
         FILENAME ~ /viewer.time$/ && /Maximum resident set size/ { split($0, f, ": "); peak = f[2] }
         END { printf "%s %s %s %s %s\n", (bytes == "" ? "-" : bytes), (first == "" ? "-" : first),
                      (pause == "" ? "-" : pause), (peak == "" ? "-" : peak), (loaded == "" ? "-" : loaded) }' "$log" "$scratch/viewer.time"
}

# The benchmark file of `rows` rows: made with grow_mdb.py unless it is there already.
bench_file() {
    local rows="$1" file="$scratch/table1_$1.mdb"
    if [[ ! -f "$file" ]]; then
        if [[ ! -f "$grow" ]]; then
            echo "run_bench.sh: $file is missing and grow_mdb.py, which makes it, is not at $grow" >&2
            echo "  (it is one of the shared tools beside the repository: set GROW_MDB to its path, or put" >&2
            echo "  a table1_$rows.mdb with Table1 of $rows rows into $scratch)" >&2
            return 1
        fi
        if [[ ! -f "$seed" ]]; then
            echo "run_bench.sh: the seed database $seed is missing (set BENCH_SEED)" >&2
            return 1
        fi
        python3 "$grow" --seq E "$seed" Table1 "$rows" "$file.part" >/dev/null
        mv "$file.part" "$file"
    fi
    echo "$file"
}

summary=()
measured=0
echo "pagelens-cli: $cli"
[[ $have_mdb == 1 ]] || echo "mdb-export is not installed: no comparison"
[[ $have_viewer == 1 ]] || echo "no viewer at $viewer (or BENCH_VIEWER=0): no viewer figures"
for rows in $sizes; do
    file=$(bench_file "$rows") || continue
    bytes=$(stat -c %s "$file")
    # cat, scan and records take seconds even on the biggest file: always the fastest of five,
    # so that one slow moment of a shared machine does not make a figure; the slow commands
    # (mdb-export, the export) run once on a big file.
    slow_repeat="${BENCH_REPEAT:-$((bytes > 500 * 1048576 ? 1 : 5))}"
    repeat="${BENCH_REPEAT:-5}"
    echo "Table1 with $rows rows: $file ($((bytes / 1048576)) MiB), fastest of $repeat run(s) ($slow_repeat for mdb-export and the export; the viewer runs once)"
    cat "$file" >/dev/null  # warm the page cache
    m=$(measure cat "$file")
    read -r cwall ccpu peak <<<"$m"
    report 0 "$cwall" "$ccpu" "$peak" "cat"
    m=$(measure "$cli" scan "$file")
    read -r swall scpu peak <<<"$m"
    report 0 "$swall" "$scpu" "$peak" "scan"
    awk -v s="$swall" -v c="$cwall" 'BEGIN { printf "  scan takes %.1f times the time of cat\n", (c > 0 ? s / c : 0) }'
    m=$(measure "$cli" records "$file" Table1)
    read -r rwall rcpu rpeak <<<"$m"
    report "$rows" "$rwall" "$rcpu" "$rpeak" "records"
    awk -v r="$rows" -v c="$rcpu" -v w="$rwall" 'BEGIN {
        printf "  cost per row: %.0f ns of CPU, %.0f ns of wall time\n", c * 1e9 / r, w * 1e9 / r }'
    repeat="$slow_repeat"
    speedup="-"
    if [[ $have_mdb == 1 ]]; then
        m=$(measure mdb-export "$file" Table1)
        read -r mwall mcpu peak <<<"$m"
        report "$rows" "$mwall" "$mcpu" "$peak" "mdb"
        speedup=$(awk -v mc="$mcpu" -v rc="$rcpu" -v mw="$mwall" -v rw="$rwall" 'BEGIN {
            printf "%.1fx/%.1fx", (rc > 0 ? mc / rc : 0), (rw > 0 ? mw / rw : 0) }')
        echo "  speed-up over mdb-export: ${speedup%%/*} on CPU time, ${speedup##*/} on wall time"
    fi
    out="$scratch/export_$rows.sqlite"
    m=$(measure "$cli" export "$file" "$out" --force)
    read -r ewall ecpu epeak <<<"$m"
    rm -f "$out"
    report "$rows" "$ewall" "$ecpu" "$epeak" "export"
    ratio=$(awk -v e="$ewall" -v r="$rwall" -v ec="$ecpu" -v rc="$rcpu" 'BEGIN {
        printf "%.2fx/%.2fx", (rc > 0 ? ec / rc : 0), (r > 0 ? e / r : 0) }')
    echo "  export to SQLite takes ${ratio##*/} the wall time of records to CSV (${ratio%%/*} on CPU time; its goal is against SQLite's floor: bench/run_load_bench.sh)"
    grid="- - - - -"
    csv=0
    if [[ $have_viewer == 1 ]]; then
        csv=$("$cli" records "$file" Table1 2>/dev/null | wc -c)
        grid=$(viewer_run "$file")
        read -r g first pause vpeak loaded <<<"$grid"
        awk -v g="$g" -v c="$csv" -v f="$first" -v p="$pause" -v k="$vpeak" -v l="$loaded" 'BEGIN {
            if (g == "-") { print "  viewer   did not finish"; exit }
            printf "  viewer   grid %.1f MiB = %.2f x the CSV size (%.1f MiB); first lines %s ms after the click; all lines %s ms after it; longest UI pause %s ms; %.0f MiB peak\n",
                g / 1048576, (c > 0 ? g / c : 0), c / 1048576, f, l, p, k / 1024 }'
    fi
    summary+=("$(awk -v rows="$rows" -v mib="$((bytes / 1048576))" -v s="$swall" -v c="$cwall" -v rw="$rwall" \
        -v rc="$rcpu" -v pk="$rpeak" -v sp="$speedup" -v ra="$ratio" -v grid="$grid" -v csv="$csv" 'BEGIN {
        split(grid, v, " ")
        g = (v[1] == "-" || csv == 0) ? "-" : sprintf("%.2f", v[1] / csv)
        loaded = v[5] == "-" ? "-" : sprintf("%.2f", v[5] / 1000)
        printf "%10d %6d %5.2f/%5.2f %8.2f %7.0f %7.0f %8.1f %13s %13s %9s %7s %8s %6s\n", rows, mib, s, c, rw, rc * 1e9 / rows,
            rw * 1e9 / rows, pk / 1024, sp, ra, g, v[2], loaded, v[3] }')")
    measured=$((measured + 1))
done

# The extraction of every attachment of a table of `rows` rows, one small attachment a row,
# beside the floor of writing as many files with plain system calls.
extract_bench() {
    local rows="$1" file="$scratch/attachments_$1.accdb" floor="${BENCH_FLOOR:-$(dirname "$(dirname "$cli")")/bench/bench_file_floor}"
    if [[ ! -f "$file" ]]; then
        if [[ ! -f "$grow" ]]; then
            echo "run_bench.sh: $file is missing and grow_mdb.py, which makes it, is not at $grow" >&2
            return 1
        fi
        python3 "$here/make_attachment_bench.py" --grow "$grow" "$root/tests/data/complexDataTestV2007.accdb" "$rows" \
            "$file.part" >/dev/null
        mv "$file.part" "$file"
    fi
    if [[ ! -x "$floor" ]]; then
        echo "run_bench.sh: no bench_file_floor at $floor (cmake --build BUILD --target bench_file_floor)" >&2
        return 1
    fi
    # OUT in memory (/dev/shm) where the system offers it, so that the figure is the tool's work
    # and the kernel's file creation, not the disk's; BENCH_EXTRACT_DIR names another place.
    local place="${BENCH_EXTRACT_DIR:-}"
    if [[ -z "$place" ]]; then
        place="$scratch"
        [[ -d /dev/shm && -w /dev/shm ]] && place=/dev/shm
    fi
    local files=$((rows + 3)) out="$place/pagelens-extract-bench.$$" size
    # The size of the appended rows' attachment (test_data.txt of the first one, id "0000"), as
    # extract writes it.
    rm -rf "$out"
    "$cli" extract "$file" "$out" Table1 attach-data >/dev/null 2>&1
    size=$(stat -c %s "$out/Table1/attach-data/0000/test_data.txt")
    local best_e="" best_f="" i e f
    echo "Extraction: $files attachments of Table1 ($rows rows grown, one attachment each, $size bytes): $file, into $place"
    for ((i = 0; i < ${BENCH_REPEAT:-5}; i++)); do
        rm -rf "$out"
        e=$(measure_once "$cli" extract "$file" "$out" Table1 attach-data)
        rm -rf "$out"
        f=$(measure_once "$floor" "$out" "$files" "$size")
        rm -rf "$out"
        [[ -z "$best_e" || $(awk -v a="$e" -v b="$best_e" 'BEGIN { split(a, x, " "); split(b, y, " "); print (x[1] < y[1]) }') == 1 ]] && best_e="$e"
        [[ -z "$best_f" || $(awk -v a="$f" -v b="$best_f" 'BEGIN { split(a, x, " "); split(b, y, " "); print (x[1] < y[1]) }') == 1 ]] && best_f="$f"
    done
    read -r ewall ecpu epeak <<<"$best_e"
    read -r fwall fcpu fpeak <<<"$best_f"
    report "$files" "$ewall" "$ecpu" "$epeak" "extract" | sed 's/rows\/s/files\/s/'
    report "$files" "$fwall" "$fcpu" "$fpeak" "floor" | sed 's/rows\/s/files\/s/'
    awk -v e="$ewall" -v f="$fwall" -v n="$files" 'BEGIN {
        printf "  extract: %.0f files/s (goal: at least 20 000), %.2f times the time of the floor\n", (e > 0 ? n / e : 0), (f > 0 ? e / f : 0) }'
}

if [[ "${BENCH_ATTACHMENTS:-100000}" != 0 ]]; then
    repeat="${BENCH_REPEAT:-5}"
    extract_bench "${BENCH_ATTACHMENTS:-100000}" || true
fi

if ((measured == 0)); then
    echo "run_bench.sh: no benchmark file could be made or found" >&2
    exit 1
fi
echo
echo "Summary (times in s, wall; ns per row of records; speed-up over mdb-export and export over records on CPU/wall time;"
echo "the viewer's first lines and longest pause in ms, its whole table in s)"
printf "%10s %6s %11s %8s %7s %7s %8s %13s %13s %9s %7s %8s %6s\n" rows MiB scan/cat records "ns cpu" "ns wall" \
    "peak MiB" "vs mdb" "export/rec" "grid/CSV" "first" "loaded" "pause"
printf "%s\n" "${summary[@]}"
