#pragma once
// An SQLite database opened read-only for a test's checks, and the rows of its queries as
// texts that name each value's type.

#include <string>
#include <vector>

struct sqlite3;

using SqlRow = std::vector<std::string>;
using SqlRows = std::vector<SqlRow>;

class CSqliteFile {
public:
    explicit CSqliteFile(const std::string& path);
    ~CSqliteFile();
    CSqliteFile(const CSqliteFile&) = delete;
    CSqliteFile& operator=(const CSqliteFile&) = delete;

    // Every row of a query; each value with its type first, as sqlite3_column_* give it: "N"
    // null, "I" and the integer, "R" and the real number to 17 digits, "T" and the text, "B"
    // and the blob as hexadecimal digits. A query that SQLite cannot prepare is a test
    // failure that names it and SQLite's message.
    SqlRows Query(const std::string& sql);
    // The same without the failure: false when the database cannot be opened or the query
    // cannot be prepared. The rows are those that the query gives until its first step that
    // yields no row.
    bool TryQuery(const std::string& sql, SqlRows& rows);
    // The first value of the first row as an integer; -1 when the query gives no row or
    // cannot be run (a missing table or column, a file that is no database).
    long long Number(const std::string& sql);
    // The column names of a table, in their order.
    std::vector<std::string> Columns(const std::string& table);

    // SQL's quoting: 'text' as a string literal, "name" as a name.
    static std::string Literal(const std::string& text);
    static std::string Name(const std::string& text);

private:
    std::string m_strPath;
    sqlite3* m_pDb = nullptr;
};

// One number from a query on the database at `path` (CSqliteFile::Number).
long long QueryNumber(const std::string& path, const std::string& sql);
