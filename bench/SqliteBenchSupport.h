#pragma once
// What the two SQLite floor programs share: statements run alone, quoted names, the table's
// declarations as the source holds them, and the new file flushed to the disk at the end.

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

// Prints "PROGRAM: WHAT: SQLite's message", closes `db`, and gives the exit status 1.
inline int FailBench(const char* program, sqlite3* db, const char* what)
{
    std::fprintf(stderr, "%s: %s: %s\n", program, what, db != nullptr ? sqlite3_errmsg(db) : "no database");
    sqlite3_close(db);
    return 1;
}

inline bool RunSql(sqlite3* db, const std::string& sql)
{
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

inline std::string QuoteName(const std::string& name)
{
    std::string out = "\"";
    for (char c : name)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// The CREATE statements of `table` and of its indexes in schema `schema` ("main", "other").
inline bool TableDeclarations(sqlite3* db, const std::string& schema, const std::string& table, std::string& create,
                              std::vector<std::string>& indexes)
{
    sqlite3_stmt* statement = nullptr;
    const std::string sql = "SELECT type, sql FROM " + schema +
                            ".sqlite_schema WHERE tbl_name = ?1 AND sql IS NOT NULL ORDER BY type = 'index', rowid";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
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

// Opens a new database at `path` (replacing none: the caller removed it) with the export's
// settings, made before the first table. Null with the reason printed when that fails.
inline sqlite3* OpenLikeTheExport(const char* program, const std::string& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        FailBench(program, db, "cannot open the new database");
        return nullptr;
    }
    for (const char* pragma : {"PRAGMA journal_mode = OFF;", "PRAGMA synchronous = OFF;",
                               "PRAGMA locking_mode = EXCLUSIVE;", "PRAGMA cache_size = -16384;"})
        if (!RunSql(db, pragma)) {
            FailBench(program, db, pragma);
            return nullptr;
        }
    return db;
}

// Flushes the closed database file at `path` to the disk, as the export does before it renames
// its file into place.
inline bool FlushFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}
