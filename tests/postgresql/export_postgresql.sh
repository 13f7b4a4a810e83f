#!/usr/bin/env bash
# Loads the SQL script that `pagelens-cli export` writes for PostgreSQL into a server of its
# own: initdb in a temporary folder (without waiting for the disk), a Unix socket in that
# folder, no TCP port, one database. Each bundled file's script loads into a schema of its own
# (the script names its tables without a schema, so the search path places them), all files
# side by side, in both of its forms (COPY blocks, and --inserts into a second schema), and
# must load with ON_ERROR_STOP and give as many rows as the save wrote, the same rows in both
# forms; a few values are compared with their known texts. The server is stopped and the folder
# removed at the end, whatever happened. Last, ROLLBACK_TESTS (a test program) stops the
# server under loads in progress and starts it again: what such loads leave must be nothing.
#
# Usage: export_postgresql.sh PAGELENS_CLI TEST_DATA_FOLDER ROLLBACK_TESTS [TEST_POSTGRES_LOAD]
#
# TEST_POSTGRES_LOAD, the test program of the direct load, then runs its tests that need a
# server against this one.
set -euo pipefail
shopt -s nullglob

cli=$1
data=$2
rollback=$3
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
  echo "PostgreSQL server programs not found (scripts/install-deps.sh installs them)" >&2
  exit 1
fi

work=$(mktemp -d /tmp/pagelens-pg-XXXXXX)
chmod 755 "$work"
# The server refuses to run as root: it then runs as the postgres user.
as_server=()
if [ "$(id -u)" -eq 0 ]; then
  chown postgres "$work"
  as_server=(runuser -u postgres --)
fi
cleanup() {
  "${as_server[@]}" "$bin/pg_ctl" -D "$work/db" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

"${as_server[@]}" "$bin/initdb" -D "$work/db" -A trust -U pagelens -E UTF8 --locale=C.UTF-8 --no-sync >/dev/null
"${as_server[@]}" "$bin/pg_ctl" -D "$work/db" -w -l "$work/server.log" \
  -o "-k $work -c listen_addresses= -c fsync=off" start >/dev/null

# psql_run SCHEMA ARGS...: psql on the one database, with SCHEMA as its search path. The
# client runs as the caller (only the server must not run as root).
psql_run() {
  local schema=$1
  shift
  PGOPTIONS="-c search_path=$schema" "$bin/psql" -X -q -h "$work" -U pagelens -d postgres -v ON_ERROR_STOP=1 "$@"
}

# table_digests SCHEMA: per table of SCHEMA, its name and a digest of its rows in a fixed order.
table_digests() {
  psql_run "$1" -At -c "SELECT table_name || ' ' || (xpath('/row/c/text()', query_to_xml(format('SELECT md5(coalesce(string_agg(x::text, chr(10) ORDER BY x::text), %L)) AS c FROM %I.%I x', '', table_schema, table_name), false, true, '')))[1]::text FROM information_schema.tables WHERE table_schema = '$1' ORDER BY table_name"
}

# load_file FILE: the export of one file, loaded into its own schema in both forms, and its
# rows counted and compared. Prints what failed and returns 1 when something did.
load_file() {
  local file=$1
  local name schema saved loaded
  name=$(basename "$file")
  schema=$(echo "${name%.*}" | tr 'A-Z' 'a-z' | tr -c 'a-z0-9\n' '_')
  mkdir -p "$work/$schema"
  cp "$file" "$work/$schema/$name"
  if ! "$cli" export "$work/$schema/$name" "$work/$schema/inserts.sql" --inserts 2>/dev/null ||
     ! psql_run "${schema}_inserts" -c "CREATE SCHEMA \"${schema}_inserts\"" -f "$work/$schema/inserts.sql" \
       >"$work/$schema/psql-inserts.txt" 2>&1; then
    echo "FAIL $name: the --inserts script did not load:" >&2
    cat "$work/$schema/psql-inserts.txt" >&2
    return 1
  fi
  if ! "$cli" export "$work/$schema/$name" "$work/$schema/out.sql" 2>"$work/$schema/log.txt"; then
    echo "FAIL $name: the export failed:" >&2
    cat "$work/$schema/log.txt" >&2
    return 1
  fi
  if ! psql_run "$schema" -c "CREATE SCHEMA \"$schema\"" -f "$work/$schema/out.sql" >"$work/$schema/psql.txt" 2>&1; then
    echo "FAIL $name: the script did not load:" >&2
    cat "$work/$schema/psql.txt" >&2
    return 1
  fi
  # The rows in the server: as many as the save wrote ("NAME[n] records saved." per table).
  saved=$({ grep -oE '\[[0-9]+\] records saved\.$' "$work/$schema/log.txt" || true; } | tr -dc '0-9\n' | awk '{ s += $1 } END { print s + 0 }')
  loaded=$(psql_run "$schema" -At -c "SELECT coalesce(sum((xpath('/row/c/text()', query_to_xml(format('SELECT count(*) AS c FROM %I.%I', table_schema, table_name), false, true, '')))[1]::text::bigint), 0) FROM information_schema.tables WHERE table_schema = '$schema' AND table_name NOT IN ('pagelens_queries', 'pagelens_relationships')")
  if [ "$saved" != "$loaded" ]; then
    echo "FAIL $name: $loaded rows in PostgreSQL, $saved saved" >&2
    return 1
  fi
  if [ "$(table_digests "$schema")" != "$(table_digests "${schema}_inserts")" ]; then
    echo "FAIL $name: the COPY and --inserts scripts load different rows" >&2
    return 1
  fi
}

# delTestV2000 with the last row of "Table" (slot 2 of page 31) marked deleted as the database
# engine marks a deleted row: both flag bits of the slot's entry set, the bytes left in place.
deleted_copy="$work/delTestV2000-rowdeleted.mdb"
cp "$data/delTestV2000.mdb" "$deleted_copy"
entry_high=$((31 * 4096 + 14 + 2 * 2 + 1))
byte=$(od -An -tu1 -j "$entry_high" -N1 "$deleted_copy" | tr -d ' ')
printf "\\$(printf %o $((byte | 192)))" | dd of="$deleted_copy" bs=1 seek="$entry_high" conv=notrunc status=none

# The files side by side: each has a schema, a folder and a connection of its own.
failures=0
jobs=()
for file in "$data"/*.mdb "$data"/*.accdb "$deleted_copy"; do
  load_file "$file" &
  jobs+=($!)
done
for job in "${jobs[@]}"; do
  wait "$job" || failures=$((failures + 1))
done

# Known values. test2V2000 MSP_PROJECTS: its one OLE object states 22970 bytes in its row.
check() {
  local schema=$1 sql=$2 want=$3
  local got
  got=$(psql_run "$schema" -At -c "$sql")
  if [ "$got" != "$want" ]; then
    echo "FAIL $schema: $sql gave '$got', expected '$want'" >&2
    failures=$((failures + 1))
  fi
}
check test2v2000 "SELECT octet_length(\"RESERVED_BINARY_DATA\") FROM \"MSP_PROJECTS\" WHERE \"RESERVED_BINARY_DATA\" IS NOT NULL" 22970
check test2v2000 "SELECT pg_typeof(\"RESERVED_BINARY_DATA\") FROM \"MSP_PROJECTS\" LIMIT 1" bytea
check querytestv2000 "SELECT count(*) >= 9 FROM pagelens_queries" t
# A deleted row is kept with its mark, in a table of its own.
check deltestv2000_rowdeleted "SELECT count(*) FROM \"Table (deleted rows)\" WHERE pagelens_status = 'Deleted Record'" 1
check deltestv2000_rowdeleted "SELECT count(*) FROM information_schema.columns WHERE table_schema = 'deltestv2000_rowdeleted' AND table_name = 'Table' AND column_name = 'pagelens_status'" 0
# Complex columns: a child table per column, keyed by the owning row's primary key, with the
# attached files' own bytes, the typed values and versions; the owning column holds the names.
check complexdatatestv2007 "SELECT string_agg(id || '/' || \"FileName\" || '=' || convert_from(\"FileData\", 'UTF8'), '|' ORDER BY id, \"FileName\") FROM \"Table1.attach-data\"" \
  "row2/test_data.txt=this is some test data for attachment.|row2/test_data2.txt=this is some more test data for attachment.|row4/test_data2.txt=this is some more test data for attachment."
check complexdatatestv2007 "SELECT string_agg(id || '=' || \"Value\", ',' ORDER BY id, \"Value\") FROM \"Table1.multi-value-data\"" \
  "row2=value1,row2=value4,row3=value1,row3=value2,row3=value3,row3=value4"
check complexdatatestv2007 "SELECT string_agg(to_char(date, 'HH24:MI:SS') || ' ' || text, ',' ORDER BY date) FROM \"Table1.VersionHistory_F5F8918F-0A3F-4DA9-AE71-184EE5012880\" WHERE id = 'row3'" \
  "21:21:19 row3-memo,21:22:33 row3-memo-revised,21:22:45 row3-memo-again"
check complexdatatestv2007 "SELECT \"attach-data\" || ' / ' || \"multi-value-data\" FROM \"Table1\" WHERE id = 'row2'" \
  "test_data.txt; test_data2.txt / value1; value4"
check complexdatatestv2007 "SELECT count(*) FROM pg_constraint WHERE contype = 'f' AND confrelid = '\"Table1\"'::regclass" 3

# Straight into the server through libpq: the rows of a file equal those of its script; a
# second load stops at the first table that exists and leaves the schema as it was; --force
# replaces the tables in the same transaction.
uri="postgresql:///postgres?host=$work&user=pagelens"
direct() {
  "$cli" export "$work/deltestv2000/delTestV2000.mdb" "$uri" "$@" 2>"$work/direct.txt"
}
if ! direct --schema direct; then
  echo "FAIL the direct load failed:" >&2
  cat "$work/direct.txt" >&2
  failures=$((failures + 1))
elif [ "$(table_digests direct)" != "$(table_digests deltestv2000)" ]; then
  echo "FAIL the direct load differs from the script" >&2
  failures=$((failures + 1))
fi
before=$(table_digests direct)
# The child tables of complex columns go the same way.
complex_file="$work/complexdatatestv2007/complexDataTestV2007.accdb"
if ! "$cli" export "$complex_file" "$uri" --schema directcomplex 2>"$work/direct-complex.txt" ||
   [ "$(table_digests directcomplex)" != "$(table_digests complexdatatestv2007)" ]; then
  echo "FAIL the direct load of the complex columns differs from the script" >&2
  cat "$work/direct-complex.txt" >&2
  failures=$((failures + 1))
fi
if PGOPTIONS="-c search_path=direct" direct || ! grep -q 'exists already' "$work/direct.txt"; then
  echo "FAIL a load over existing tables did not stop with its reason" >&2
  failures=$((failures + 1))
fi
psql_run direct -c 'DELETE FROM "Table"'
if ! PGOPTIONS="-c search_path=direct" direct --force || [ "$(table_digests direct)" != "$before" ]; then
  echo "FAIL --force did not replace the tables" >&2
  cat "$work/direct.txt" >&2
  failures=$((failures + 1))
fi

# A failure in the middle of a load (here a trigger that refuses the table of deleted rows,
# made after the rows of "Table" went in: the copy with a row marked deleted has one) rolls
# everything back: no schema, no table.
psql_run public -c "CREATE FUNCTION refuse() RETURNS event_trigger LANGUAGE plpgsql AS \$\$ BEGIN IF EXISTS (SELECT 1 FROM pg_event_trigger_ddl_commands() WHERE object_identity LIKE '%deleted rows%') THEN RAISE EXCEPTION 'refused'; END IF; END \$\$" \
  -c "CREATE EVENT TRIGGER refuse ON ddl_command_end EXECUTE FUNCTION refuse()"
if "$cli" export "$deleted_copy" "$uri" --schema halfway 2>"$work/direct.txt" || ! grep -q 'refused' "$work/direct.txt" ||
   [ "$(psql_run public -At -c "SELECT count(*) FROM pg_namespace WHERE nspname = 'halfway'")" != 0 ]; then
  echo "FAIL a load that failed halfway was not rolled back" >&2
  cat "$work/direct.txt" >&2
  failures=$((failures + 1))
fi
psql_run public -c "DROP EVENT TRIGGER refuse"

# A Stop in the middle of the viewer's save, and the server stopped at once (as a crash ends
# it) while a load runs: the program stops and starts the server with these commands.
pg_ctl=$(printf '%q ' "${as_server[@]}" "$bin/pg_ctl" -D "$work/db")
if ! PAGELENS_TEST_POSTGRES_URI="$uri" \
     PAGELENS_TEST_POSTGRES_STOP="$pg_ctl -m immediate stop" \
     PAGELENS_TEST_POSTGRES_START="$pg_ctl -w -l $(printf %q "$work/server.log") -o $(printf %q "-k $work -c listen_addresses= -c fsync=off") start" \
     "$rollback" >"$work/rollback.txt" 2>&1; then
  echo "FAIL a load that ended badly left something behind or was not reported:" >&2
  cat "$work/rollback.txt" >&2
  failures=$((failures + 1))
fi
if [ -n "${4:-}" ] && ! PAGELENS_TEST_POSTGRES_URI="$uri" "$4" --gtest_filter='PostgresLoad.*' >"$work/gtest.txt" 2>&1; then
  echo "FAIL the load tests of $4 with a server:" >&2
  cat "$work/gtest.txt" >&2
  failures=$((failures + 1))
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "all scripts loaded"
