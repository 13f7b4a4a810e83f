// SQLite's own floor for the SQLite export: copies one table of a database that
// `pagelens-cli export` wrote into a new database, the way SQLite itself moves rows fastest
// (`INSERT INTO t SELECT * FROM other.t`), with the same settings as the export (no journal,
// no syncs on the way, an exclusive lock, the same page cache), then creates the table's
// indexes as the export declared them, commits, and flushes the new file to the disk, as the
// export does before it renames its file into place.
//
//   bench_sqlite_floor SOURCE.sqlite NEW.sqlite TABLE
//
// NEW.sqlite is replaced when it exists. Prints the rows copied.

#include <cstdio>
#include <string>
#include <vector>

#include "SqliteBenchSupport.h"

namespace {

int Fail(sqlite3* db, const char* what)
{
    return FailBench("bench_sqlite_floor", db, what);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_sqlite_floor SOURCE.sqlite NEW.sqlite TABLE\n");
        return 2;
    }
    const std::string source = argv[1];
    const std::string target = argv[2];
    const std::string table = argv[3];
    ::unlink(target.c_str());
    sqlite3* db = OpenLikeTheExport("bench_sqlite_floor", target);
    if (db == nullptr)
        return 1;
    sqlite3_stmt* attach = nullptr;
    if (sqlite3_prepare_v2(db, "ATTACH DATABASE ?1 AS other", -1, &attach, nullptr) != SQLITE_OK)
        return Fail(db, "attach");
    sqlite3_bind_text(attach, 1, source.c_str(), -1, SQLITE_TRANSIENT);
    const int attached = sqlite3_step(attach);
    sqlite3_finalize(attach);
    if (attached != SQLITE_DONE)
        return Fail(db, "attach");
    std::string create;
    std::vector<std::string> indexes;
    if (!TableDeclarations(db, "other", table, create, indexes))
        return Fail(db, "the table is not in the source");
    const std::string name = QuoteName(table);
    if (!RunSql(db, "BEGIN;") || !RunSql(db, create) ||
        !RunSql(db, "INSERT INTO main." + name + " SELECT * FROM other." + name + ";"))
        return Fail(db, "copy");
    const long long rows = sqlite3_changes64(db);
    for (const std::string& index : indexes)
        if (!RunSql(db, index))
            return Fail(db, "index");
    if (!RunSql(db, "COMMIT;") || !RunSql(db, "DETACH DATABASE other;"))
        return Fail(db, "commit");
    if (sqlite3_close(db) != SQLITE_OK)
        return Fail(db, "close");
    if (!FlushFile(target)) {
        std::fprintf(stderr, "bench_sqlite_floor: the new database could not be flushed\n");
        return 1;
    }
    std::printf("%lld rows\n", rows);
    return 0;
}
