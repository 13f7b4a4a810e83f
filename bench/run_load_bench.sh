#!/usr/bin/env bash
# The saves into a database against that database's own fastest way to take the same rows,
# side by side in one run, on the million-row file that run_bench.sh grows (bench/out):
#
#   sqlite    `pagelens-cli export FILE OUT.sqlite` against SQLite's floor: bench_sqlite_floor
#             copying the exported Table1 into a new file (INSERT INTO t SELECT * FROM other.t,
#             the same indexes, the same PRAGMAs, the file flushed at the end as the export
#             flushes its own) — goal at most 1.5x. Beside it, bench_sqlite_feed_floor (next to
#             bench_sqlite_floor) times handing SQLite the same rows from memory through a
#             virtual table, as the export does, with the same indexes: what any program that
#             does not copy SQLite's own stored records needs, reading its rows left out (on
#             files of up to 2 000 000 rows: it holds the table in memory).
#   script    `psql -v ON_ERROR_STOP=1 -f` of the COPY-form script that `export FILE OUT.sql`
#             writes, against psql restoring pg_dump's plain script of the database that the
#             script loaded — goal at most 1.2x
#   direct    `pagelens-cli export FILE postgresql://...` (reading of the Access file included)
#             against the same pg_dump restore — goal at most 1.2x
#
#   bench/run_load_bench.sh [PAGELENS_CLI] [BENCH_SQLITE_FLOOR] [SCRATCH_DIR]
#
# Each of BENCH_ROUNDS rounds (default 3) runs every command once, each pair back to back, and
# takes the ratio of the pair (of wall times; for SQLite also of CPU times, which the other work
# of a busy machine disturbs less); the median ratio of the rounds counts (the machine is shared, so
# only ratios taken in the same minutes mean anything). BENCH_BIG=1 adds the 17 000 000-row file;
# BENCH_ROWS="N ..." picks other sizes; BENCH_PG=0 leaves out PostgreSQL. The PostgreSQL server
# is a throwaway one (initdb in a temporary folder, Unix socket only, fsync off unless
# BENCH_PG_FSYNC=on), run as the postgres user when this script runs as root.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
cli="${1:-$root/build/cli/pagelens-cli}"
floor="${2:-$(dirname "$(dirname "$cli")")/bench/bench_sqlite_floor}"
scratch="${3:-$here/out}"
rounds="${BENCH_ROUNDS:-3}"
sizes="${BENCH_ROWS:-1000000}"
if [[ -z "${BENCH_ROWS:-}" && "${BENCH_BIG:-0}" == 1 ]]; then
    sizes="$sizes 17000000"
fi
feed_floor="$(dirname "$floor")/bench_sqlite_feed_floor"
for program in "$cli" "$floor" "$feed_floor"; do
    if [[ ! -x "$program" ]]; then
        echo "run_load_bench.sh: $program is missing (cmake --build BUILD --target bench_sqlite_floor bench_sqlite_feed_floor pagelens-cli)" >&2
        exit 1
    fi
done
mkdir -p "$scratch"

# Wall seconds of a command, its output thrown away; the script stops when it fails. The
# command's CPU seconds (user and system, all its threads) are left in $scratch/load-cpu.
seconds() {
    local start=$EPOCHREALTIME
    if ! /usr/bin/time -f "%U %S" -o "$scratch/load-time.log" "$@" >/dev/null 2>"$scratch/load-stderr.log"; then
        echo "run_load_bench.sh: failed: $*" >&2
        cat "$scratch/load-stderr.log" >&2
        exit 1
    fi
    awk -v s="$start" -v e="$EPOCHREALTIME" 'BEGIN { printf "%.3f\n", e - s }'
    awk '{ printf "%.2f\n", $1 + $2 }' "$scratch/load-time.log" >"$scratch/load-cpu"
}

median() {  # of the numbers given
    printf "%s\n" "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f\n", (b > 0 ? a / b : 0) }'
}

# The throwaway server.
pg=0
pgwork=""
as_server=()
pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
stop_server() {
    if [[ -n "$pgwork" ]]; then
        "${as_server[@]}" "$pgbin/pg_ctl" -D "$pgwork/db" -m immediate stop >/dev/null 2>&1 || true
        rm -rf "$pgwork"
    fi
}
trap stop_server EXIT
if [[ "${BENCH_PG:-1}" != 0 ]]; then
    if [[ -z "$pgbin" || ! -x "$pgbin/initdb" ]] || ! command -v psql >/dev/null || ! command -v pg_dump >/dev/null; then
        echo "PostgreSQL server programs not found (scripts/install-deps.sh installs them): no PostgreSQL figures"
    else
        pgwork=$(mktemp -d /tmp/pagelens-pgbench-XXXXXX)
        chmod 755 "$pgwork"
        if [[ "$(id -u)" == 0 ]]; then
            chown postgres "$pgwork"
            as_server=(runuser -u postgres --)
        fi
        "${as_server[@]}" "$pgbin/initdb" -D "$pgwork/db" -A trust -U pagelens -E UTF8 --locale=C.UTF-8 --no-sync >/dev/null
        "${as_server[@]}" "$pgbin/pg_ctl" -D "$pgwork/db" -w -l "$pgwork/server.log" \
            -o "-k $pgwork -c listen_addresses= -c fsync=${BENCH_PG_FSYNC:-off}" start >/dev/null
        pg=1
    fi
fi
# psql on the server: "${psql_to[@]}" DATABASE ARGS... (a command, not a function, so that
# /usr/bin/time can run it).
psql_to=(env "PGOPTIONS=-c client_min_messages=warning" psql -X -q -h "$pgwork" -U pagelens -v ON_ERROR_STOP=1 -d)
fresh_database() {
    "${psql_to[@]}" postgres -c "DROP DATABASE IF EXISTS $1" -c "CREATE DATABASE $1" >/dev/null
}

summary=()
for rows in $sizes; do
    file="$scratch/table1_$rows.mdb"
    if [[ ! -f "$file" ]]; then
        # Grown as run_bench.sh grows it (GROW_MDB and BENCH_SEED as there).
        grow="${GROW_MDB:-$root/../shared/tools/grow_mdb.py}"
        seed="${BENCH_SEED:-$(dirname "$grow")/../fixtures/jackcess-V2000/testV2000.mdb}"
        if [[ ! -f "$grow" || ! -f "$seed" ]]; then
            echo "run_load_bench.sh: $file is missing, and grow_mdb.py or its seed is not at $grow, $seed" >&2
            exit 1
        fi
        python3 "$grow" --seq E "$seed" Table1 "$rows" "$file.part" >/dev/null
        mv "$file.part" "$file"
    fi
    echo "Table1 with $rows rows: $file ($(($(stat -c %s "$file") / 1048576)) MiB), $rounds round(s)"
    cat "$file" >/dev/null
    # The source of SQLite's copy, and the PostgreSQL script, made once.
    "$cli" export "$file" "$scratch/load-source.sqlite" --force 2>/dev/null
    sqlite_ratios=()
    sqlite_cpu_ratios=()
    feed_ratios=()
    feed_floor_ratios=()
    script_ratios=()
    direct_ratios=()
    if ((pg)); then
        "$cli" export "$file" "$scratch/load-copy.sql" --force 2>/dev/null
        fresh_database bench_script
        "${psql_to[@]}" bench_script -f "$scratch/load-copy.sql" >/dev/null
        pg_dump -h "$pgwork" -U pagelens -d bench_script -f "$scratch/load-pgdump.sql"
    fi
    for ((r = 1; r <= rounds; r++)); do
        export_s=$(seconds "$cli" export "$file" "$scratch/load-export.sqlite" --force)
        export_cpu=$(cat "$scratch/load-cpu")
        floor_s=$(seconds "$floor" "$scratch/load-source.sqlite" "$scratch/load-floor.sqlite" Table1)
        floor_cpu=$(cat "$scratch/load-cpu")
        sqlite_ratios+=("$(ratio "$export_s" "$floor_s")")
        sqlite_cpu_ratios+=("$(ratio "$export_cpu" "$floor_cpu")")
        line="  round $r: sqlite export $export_s s ($export_cpu s cpu), floor $floor_s s ($floor_cpu s cpu): ${sqlite_ratios[-1]}x (${sqlite_cpu_ratios[-1]}x cpu)"
        # The feed floor holds the whole table in memory (some GiB at 17 000 000 rows): it runs
        # on the smaller files only. Its own timing leaves its reading of the source out.
        if ((rows <= 2000000)); then
            "$feed_floor" "$scratch/load-source.sqlite" "$scratch/load-floor.sqlite" Table1 >"$scratch/load-feed.log"
            feed_s=$(sed -n 's/.*total \([0-9.]*\) s.*/\1/p' "$scratch/load-feed.log")
            feed_ratios+=("$(ratio "$export_s" "$feed_s")")
            feed_floor_ratios+=("$(ratio "$feed_s" "$floor_s")")
            line+="; feed floor $feed_s s (${feed_floor_ratios[-1]}x the floor; export ${feed_ratios[-1]}x it)"
        fi
        if ((pg)); then
            fresh_database bench_restore
            fresh_database bench_script
            fresh_database bench_direct
            restore_s=$(seconds "${psql_to[@]}" bench_restore -f "$scratch/load-pgdump.sql")
            script_s=$(seconds "${psql_to[@]}" bench_script -f "$scratch/load-copy.sql")
            direct_s=$(seconds "$cli" export "$file" "postgresql:///bench_direct?host=$pgwork&user=pagelens")
            script_ratios+=("$(ratio "$script_s" "$restore_s")")
            direct_ratios+=("$(ratio "$direct_s" "$restore_s")")
            line+="; pg_dump restore $restore_s s, script $script_s s (${script_ratios[-1]}x), direct $direct_s s (${direct_ratios[-1]}x)"
        fi
        echo "$line"
    done
    s=$(median "${sqlite_ratios[@]}")
    sc=$(median "${sqlite_cpu_ratios[@]}")
    feed_line=""
    if ((${#feed_ratios[@]} > 0)); then
        feed_line="; feed floor / floor $(median "${feed_floor_ratios[@]}")x, export / feed floor $(median "${feed_ratios[@]}")x"
    fi
    echo "  median: sqlite export / floor ${s}x wall, ${sc}x cpu (goal 1.5x)$feed_line"
    p="-"
    d="-"
    if ((pg)); then
        p=$(median "${script_ratios[@]}")
        d=$(median "${direct_ratios[@]}")
        echo "  median: COPY script / pg_dump restore ${p}x, direct load / pg_dump restore ${d}x (goal 1.2x)"
    fi
    summary+=("$(printf "%10s %14s %14s %14s %14s" "$rows" "$s" "$sc" "$p" "$d")")
    rm -f "$scratch/load-export.sqlite" "$scratch/load-floor.sqlite"
done
echo
echo "Summary (median ratios of $rounds round(s), wall time unless named; goals 1.5, 1.2, 1.2)"
printf "%10s %14s %14s %14s %14s\n" rows sqlite/floor "(cpu)" script/restore direct/restore
printf "%s\n" "${summary[@]}"
