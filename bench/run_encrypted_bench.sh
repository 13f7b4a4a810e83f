#!/usr/bin/env bash
# The scan of a file encrypted with a password against the same file unencrypted.
#
#   bench/run_encrypted_bench.sh BENCH_ENCRYPTED_SCAN [SCRATCH_DIR]
#
# Grows Table1 of tests/data/testV2007.accdb (an Access 2007 file) to BENCH_ROWS rows (default
# 1 000 000) with grow_mdb.py from the shared tools beside the repository (GROW_MDB names another
# place; a file already in the scratch folder, by default bench/out, is used as it is), then runs
# bench_encrypted_scan on it, which encrypts two copies (agile, standard AES) and times both
# against the plain file in one run (encrypted_scan.cpp).
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
tool="${1:?usage: run_encrypted_bench.sh BENCH_ENCRYPTED_SCAN [SCRATCH_DIR]}"
scratch="${2:-$here/out}"
grow="${GROW_MDB:-$root/../shared/tools/grow_mdb.py}"
rows="${BENCH_ROWS:-1000000}"
mkdir -p "$scratch"
plain="$scratch/accdb-$rows.accdb"
if [[ ! -f "$plain" ]]; then
    python3 "$grow" "$root/tests/data/testV2007.accdb" Table1 "$rows" "$plain"
fi
"$tool" "$plain" "${BENCH_REPEAT:-5}"
