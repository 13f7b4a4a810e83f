#!/usr/bin/env bash
# Where `records` spends its time: perf record with call graphs on the 1 000 000-row file that
# run_bench.sh grows, then the hottest functions.
#
#   bench/profile.sh [PAGELENS_CLI] [ROWS]
#
# perf (Debian's linux-perf) is a tool of this script only and is installed here when missing.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
cli="${1:-$here/../build/cli/pagelens-cli}"
rows="${2:-1000000}"
file="$here/out/table1_$rows.mdb"
if [[ ! -f "$file" ]]; then
    BENCH_ROWS="$rows" "$here/run_bench.sh" "$cli" >/dev/null
fi
if ! command -v perf >/dev/null 2>&1; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq linux-perf >/dev/null
fi
perf stat -e instructions,cycles -o "$here/out/perf-stat.txt" "$cli" records "$file" Table1 >/dev/null 2>&1
cat "$here/out/perf-stat.txt"
perf record -g -o "$here/out/perf.data" "$cli" records "$file" Table1 >/dev/null 2>&1
perf report -i "$here/out/perf.data" --no-children --stdio 2>/dev/null | grep -E '^ +[0-9.]+%' | head -30
