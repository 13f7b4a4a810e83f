// The floor of any program that hands SQLite rows from outside it: the rows of one table of a
// database that `pagelens-cli export` wrote are first read into memory (not timed), then, timed,
// handed to a new database the way the export hands them (a virtual table over a block of
// 1 024 rows, `INSERT INTO t SELECT * FROM feed` per block, the same settings), the table's
// indexes created as the export declared them, committed and flushed to the disk.
//
// SQLite's own copy (bench_sqlite_floor) moves the stored records without taking them apart;
// a program that reads another format cannot, so the time printed here is what such a program
// needs even when reading its rows costs nothing.
//
//   bench_sqlite_feed_floor SOURCE.sqlite NEW.sqlite TABLE
//
// NEW.sqlite is replaced when it exists. Prints "rows R s, indexes I s, total T s".

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "SqliteBenchSupport.h"

namespace {

struct Cell {
    int type = SQLITE_NULL;
    sqlite3_int64 integer = 0;
    double real = 0;
    std::string bytes;  // text (UTF-8) or blob
};

std::vector<std::vector<Cell>> g_rows;  // all rows of the table
size_t g_first = 0;                     // the block the feed returns: rows [g_first, g_end)
size_t g_end = 0;
int g_columns = 0;

struct FeedCursor {
    sqlite3_vtab_cursor base{};
    size_t row = 0;
};

int Connect(sqlite3* db, void*, int, const char* const*, sqlite3_vtab** out, char**)
{
    std::string declaration = "CREATE TABLE x(";
    for (int c = 0; c < g_columns; ++c)
        declaration += (c > 0 ? ", c" : "c") + std::to_string(c);
    declaration += ")";
    const int rc = sqlite3_declare_vtab(db, declaration.c_str());
    if (rc != SQLITE_OK)
        return rc;
    *out = new sqlite3_vtab{};
    return SQLITE_OK;
}

int Disconnect(sqlite3_vtab* table)
{
    delete table;
    return SQLITE_OK;
}

int BestIndex(sqlite3_vtab*, sqlite3_index_info* info)
{
    info->estimatedCost = 1;
    return SQLITE_OK;
}

int Open(sqlite3_vtab*, sqlite3_vtab_cursor** out)
{
    *out = &(new FeedCursor)->base;
    return SQLITE_OK;
}

int Close(sqlite3_vtab_cursor* cursor)
{
    delete reinterpret_cast<FeedCursor*>(cursor);
    return SQLITE_OK;
}

int Filter(sqlite3_vtab_cursor* cursor, int, const char*, int, sqlite3_value**)
{
    reinterpret_cast<FeedCursor*>(cursor)->row = g_first;
    return SQLITE_OK;
}

int Next(sqlite3_vtab_cursor* cursor)
{
    ++reinterpret_cast<FeedCursor*>(cursor)->row;
    return SQLITE_OK;
}

int Eof(sqlite3_vtab_cursor* cursor)
{
    return reinterpret_cast<FeedCursor*>(cursor)->row >= g_end;
}

int Rowid(sqlite3_vtab_cursor* cursor, sqlite3_int64* rowid)
{
    *rowid = static_cast<sqlite3_int64>(reinterpret_cast<FeedCursor*>(cursor)->row);
    return SQLITE_OK;
}

int Column(sqlite3_vtab_cursor* cursor, sqlite3_context* context, int column)
{
    const Cell& cell = g_rows[reinterpret_cast<FeedCursor*>(cursor)->row][static_cast<size_t>(column)];
    switch (cell.type) {
    case SQLITE_INTEGER:
        sqlite3_result_int64(context, cell.integer);
        break;
    case SQLITE_FLOAT:
        sqlite3_result_double(context, cell.real);
        break;
    case SQLITE_TEXT:
        sqlite3_result_text64(context, cell.bytes.data(), cell.bytes.size(), SQLITE_STATIC, SQLITE_UTF8);
        break;
    case SQLITE_BLOB:
        sqlite3_result_blob64(context, cell.bytes.data(), cell.bytes.size(), SQLITE_STATIC);
        break;
    default:
        sqlite3_result_null(context);
        break;
    }
    return SQLITE_OK;
}

const sqlite3_module kModule = {0,       Connect, Connect, BestIndex, Disconnect, Disconnect, Open,
                                Close,   Filter,  Next,    Eof,       Column,     Rowid,      nullptr,
                                nullptr, nullptr, nullptr, nullptr,   nullptr,    nullptr,    nullptr,
                                nullptr, nullptr, nullptr};

int Fail(sqlite3* db, const char* what)
{
    return FailBench("bench_sqlite_feed_floor", db, what);
}

// The table's rows and the CREATE statements of the table and its indexes, from the source.
bool ReadSource(const std::string& path, const std::string& table, std::string& create,
                std::vector<std::string>& indexes)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        Fail(db, "cannot open the source");
        return false;
    }
    if (!TableDeclarations(db, "main", table, create, indexes)) {
        Fail(db, "the table is not in the source");
        return false;
    }
    sqlite3_stmt* statement = nullptr;
    const std::string select = "SELECT * FROM " + QuoteName(table) + " ORDER BY rowid";
    if (sqlite3_prepare_v2(db, select.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        Fail(db, "the table is not in the source");
        return false;
    }
    g_columns = sqlite3_column_count(statement);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        std::vector<Cell>& row = g_rows.emplace_back(static_cast<size_t>(g_columns));
        for (int c = 0; c < g_columns; ++c) {
            Cell& cell = row[static_cast<size_t>(c)];
            cell.type = sqlite3_column_type(statement, c);
            if (cell.type == SQLITE_INTEGER)
                cell.integer = sqlite3_column_int64(statement, c);
            else if (cell.type == SQLITE_FLOAT)
                cell.real = sqlite3_column_double(statement, c);
            else if (cell.type == SQLITE_TEXT || cell.type == SQLITE_BLOB)
                cell.bytes.assign(static_cast<const char*>(sqlite3_column_blob(statement, c)),
                                  static_cast<size_t>(sqlite3_column_bytes(statement, c)));
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return true;
}

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_sqlite_feed_floor SOURCE.sqlite NEW.sqlite TABLE\n");
        return 2;
    }
    const std::string target = argv[2];
    std::string create;
    std::vector<std::string> indexes;
    if (!ReadSource(argv[1], argv[3], create, indexes))
        return 1;
    ::unlink(target.c_str());

    const double start = Now();
    sqlite3* db = OpenLikeTheExport("bench_sqlite_feed_floor", target);
    if (db == nullptr)
        return 1;
    if (!RunSql(db, "BEGIN;") || !RunSql(db, create))
        return Fail(db, "create");
    if (sqlite3_create_module_v2(db, "feed", &kModule, nullptr, nullptr) != SQLITE_OK ||
        !RunSql(db, "CREATE VIRTUAL TABLE temp.feed USING feed;"))
        return Fail(db, "feed");
    sqlite3_stmt* insert = nullptr;
    const std::string sql = "INSERT INTO main." + QuoteName(argv[3]) + " SELECT * FROM temp.feed;";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr) != SQLITE_OK)
        return Fail(db, "insert");
    for (g_first = 0; g_first < g_rows.size(); g_first = g_end) {
        g_end = std::min(g_rows.size(), g_first + 1024);
        if (sqlite3_step(insert) != SQLITE_DONE) {
            sqlite3_finalize(insert);
            return Fail(db, "insert");
        }
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    const double rows = Now();
    for (const std::string& index : indexes)
        if (!RunSql(db, index))
            return Fail(db, "index");
    const double indexed = Now();
    if (!RunSql(db, "DROP TABLE temp.feed;") || !RunSql(db, "COMMIT;"))
        return Fail(db, "commit");
    if (sqlite3_close(db) != SQLITE_OK)
        return Fail(db, "close");
    if (!FlushFile(target)) {
        std::fprintf(stderr, "bench_sqlite_feed_floor: the new database could not be flushed\n");
        return 1;
    }
    const double end = Now();
    std::printf("rows %.3f s, indexes %.3f s, total %.3f s\n", rows - start, indexed - rows, end - start);
    return 0;
}
