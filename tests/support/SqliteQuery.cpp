/*
 * Opens an SQLite database read-only and turns query results into rows of texts that each start
 * with a type letter. Quoted doubles the quote character to build literals and names, Query wraps
 * TryQuery in a gtest expectation, and Number takes a single integer. A file that cannot be opened
 * leaves the handle null, and each query then fails.
 */
#include "tests/support/SqliteQuery.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>

namespace {

std::string ValueText(sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL: return "N";
    case SQLITE_INTEGER: return "I" + std::to_string(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT: {
        char text[64];
        // %.17g keeps enough digits to give the same double back, e.g. 0.1 becomes
        // "R0.10000000000000001".
        std::snprintf(text, sizeof text, "R%.17g", sqlite3_column_double(statement, column));
        return text;
    }
    case SQLITE_TEXT:
        // The length comes from sqlite3_column_bytes, so a text with embedded NUL bytes is kept
        // whole.
        return "T" + std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                                 static_cast<size_t>(sqlite3_column_bytes(statement, column)));
    default: {
        const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(statement, column));
        std::string hex = "B";
        // Two uppercase hex digits per byte: the bytes 0x0A and 0xFF become "B0AFF".
        for (int i = 0; i < sqlite3_column_bytes(statement, column); ++i) {
            char two[3];
            std::snprintf(two, sizeof two, "%02X", bytes[i]);
            hex += two;
        }
        return hex;
    }
    }
}

std::string Quoted(const std::string& text, char quote)
{
    std::string out(1, quote);
    // Each quote character inside is doubled: it's quoted with ' becomes 'it''s'.
    for (char c : text) {
        out.push_back(c);
        if (c == quote)
            out.push_back(quote);
    }
    return out + quote;
}

}  // namespace

CSqliteFile::CSqliteFile(const std::string& path) : m_strPath(path)
{
    // sqlite3_open_v2 can hand back a handle even when it fails, so it is closed, and the null
    // pointer marks the file as unopened.
    if (sqlite3_open_v2(path.c_str(), &m_pDb, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(m_pDb);
        m_pDb = nullptr;
    }
}

CSqliteFile::~CSqliteFile()
{
    sqlite3_close(m_pDb);
}

bool CSqliteFile::TryQuery(const std::string& sql, SqlRows& rows)
{
    rows.clear();
    sqlite3_stmt* statement = nullptr;
    // A text holding no statement (only blanks or comments) prepares with a null statement and is
    // treated as a failure.
    if (m_pDb == nullptr || sqlite3_prepare_v2(m_pDb, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK ||
        statement == nullptr) {
        sqlite3_finalize(statement);
        return false;
    }
    // The loop stops at the first step that is not SQLITE_ROW, so a step error ends the rows and
    // still returns true.
    while (sqlite3_step(statement) == SQLITE_ROW) {
        SqlRow row;
        for (int c = 0; c < sqlite3_column_count(statement); ++c)
            row.push_back(ValueText(statement, c));
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(statement);
    return true;
}

SqlRows CSqliteFile::Query(const std::string& sql)
{
    SqlRows rows;
    // EXPECT_TRUE records the failure and lets the test go on, with empty rows.
    EXPECT_TRUE(TryQuery(sql, rows)) << m_strPath << ": " << sql << ": "
                                     << (m_pDb != nullptr ? sqlite3_errmsg(m_pDb) : "cannot be opened");
    return rows;
}

long long CSqliteFile::Number(const std::string& sql)
{
    sqlite3_stmt* statement = nullptr;
    long long value = -1;
    if (m_pDb != nullptr && sqlite3_prepare_v2(m_pDb, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        value = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return value;
}

std::vector<std::string> CSqliteFile::Columns(const std::string& table)
{
    std::vector<std::string> names;
    for (const SqlRow& row : Query("SELECT name FROM pragma_table_info(" + Literal(table) + ") ORDER BY cid"))
        names.push_back(row[0].substr(1));
    return names;
}

std::string CSqliteFile::Literal(const std::string& text)
{
    return Quoted(text, '\'');
}

std::string CSqliteFile::Name(const std::string& text)
{
    return Quoted(text, '"');
}

long long QueryNumber(const std::string& path, const std::string& sql)
{
    // The database is opened and closed again for each call.
    return CSqliteFile(path).Number(sql);
}
