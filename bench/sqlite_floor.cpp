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

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

int Fail(sqlite3* db, const char* what)
{
    std::fprintf(stderr, "bench_sqlite_floor: %s: %s\n", what, db != nullptr ? sqlite3_errmsg(db) : "no database");
    sqlite3_close(db);
    return 1;
}

bool Run(sqlite3* db, const std::string& sql)
{
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string QuoteName(const std::string& name)
{
    std::string out = "\"";
    for (char c : name)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// The CREATE statements of the table and of its indexes as the source holds them.
bool Declarations(sqlite3* db, const std::string& table, std::string& create, std::vector<std::string>& indexes)
{
    sqlite3_stmt* statement = nullptr;
    const char* sql = "SELECT type, sql FROM other.sqlite_schema WHERE tbl_name = ?1 AND sql IS NOT NULL "
                      "ORDER BY type = 'index', rowid";
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        return false;
    sqlite3_bind_text(statement, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        const std::string text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
        if (type == "table")
            create = text;
        else if (type == "index")
            indexes.push_back(text);
    }
    sqlite3_finalize(statement);
    return !create.empty();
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
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(target.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        return Fail(db, "cannot open the new database");
    // The export's settings, before the first table.
    for (const char* pragma : {"PRAGMA journal_mode = OFF;", "PRAGMA synchronous = OFF;",
                               "PRAGMA locking_mode = EXCLUSIVE;", "PRAGMA cache_size = -16384;"})
        if (!Run(db, pragma))
            return Fail(db, pragma);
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
    if (!Declarations(db, table, create, indexes))
        return Fail(db, "the table is not in the source");
    const std::string name = QuoteName(table);
    if (!Run(db, "BEGIN;") || !Run(db, create) ||
        !Run(db, "INSERT INTO main." + name + " SELECT * FROM other." + name + ";"))
        return Fail(db, "copy");
    const long long rows = sqlite3_changes64(db);
    for (const std::string& index : indexes)
        if (!Run(db, index))
            return Fail(db, "index");
    if (!Run(db, "COMMIT;") || !Run(db, "DETACH DATABASE other;"))
        return Fail(db, "commit");
    if (sqlite3_close(db) != SQLITE_OK)
        return Fail(db, "close");
    const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        std::fprintf(stderr, "bench_sqlite_floor: the new database could not be flushed\n");
        return 1;
    }
    ::close(fd);
    std::printf("%lld rows\n", rows);
    return 0;
}
