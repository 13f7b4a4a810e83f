#pragma once
// Rows held in memory handed to SQLite as a virtual table, so that a whole block of them goes
// into a table with one `INSERT INTO t SELECT * FROM feed` instead of one statement run per
// row: SQLite then opens the table once per block and builds each record straight from the
// values that the feed returns, without binding and resetting a statement for every row.
//
// The virtual table lives in the connection's temp schema only (nothing of it reaches the
// database file), may be used by top-level statements only, and reads nothing but the rows
// that its owner has set for the statement being run.

#include <cstddef>
#include <string>
#include <vector>

#include "export/SqliteNumbers.h"
#include "reader/DataValue.h"

struct sqlite3;

class CSqliteRowFeed {
public:
    // The rows of the next statement: each row's first `columns` values (fewer values: NULL).
    struct Rows {
        const std::vector<const std::vector<DataValue>*>* rows = nullptr;
        size_t columns = 0;
        // Per row and column (row * columns + c): the SQLite form of each value of a Currency
        // or Decimal column (numberColumns), worked out when the row was checked.
        const SqliteNumber* forms = nullptr;
        std::vector<bool> numberColumns;
        // Per row: its digest (SqliteRowDigest.h), or null where the row's values are read.
        const std::vector<const std::string*>* digests = nullptr;
        // Per column: room for the UTF-8 text of the current row's value, kept until the row
        // is stored. It only grows, so that no row pays for clearing it.
        std::vector<std::string> texts;
    };

    CSqliteRowFeed() = default;
    CSqliteRowFeed(const CSqliteRowFeed&) = delete;
    CSqliteRowFeed& operator=(const CSqliteRowFeed&) = delete;

    // Makes temp.`name` with a column per column of `table` (at least one) on `db`, whose rows
    // are those set with Set. False with SQLite's message in `error`.
    bool Create(sqlite3* db, const std::u16string& name, const ExportTable& table, std::string& error);
    // Drops the table made by Create (no-op when none).
    void Drop();
    // The quoted name to select from: temp."name".
    const std::string& Source() const { return m_strSource; }
    // The rows that the next scan of the table returns, in order, with their digests (null: no
    // row has one) and the forms of their Currency and Decimal values (see Rows::forms; null:
    // worked out as they are read); all must stay in place until the statement that reads them
    // has run.
    void Set(const std::vector<const std::vector<DataValue>*>& rows, const std::vector<const std::string*>* digests,
             const SqliteNumber* forms)
    {
        m_rows.rows = &rows;
        m_rows.digests = digests;
        m_rows.forms = forms;
    }
    // Per column: a Currency or Decimal column.
    const std::vector<bool>& NumberColumns() const { return m_rows.numberColumns; }
    // The number of columns of the feed (at least one).
    size_t Columns() const { return m_rows.columns; }

private:
    sqlite3* m_pDb = nullptr;
    std::string m_strSource;
    Rows m_rows;
};
