#pragma once
// The SQLite database target: tables with the rows in one transaction (the rows of the file's
// tables a block at a time through a virtual table, see SqliteRowFeed.h), then the keys and
// indexes, the tables of queries and relationships, and a view
// for each select query whose text SQLite accepts as one plain SELECT. The deleted and
// orphaned rows of a table go into its table of deleted rows, made at the first such row.

#include <memory>
#include <string>
#include <vector>

#include "export/ExportWriter.h"
#include "export/SqliteNumbers.h"
#include "export/SqliteRowFeed.h"

struct sqlite3;
struct sqlite3_stmt;

class CSqliteWriter : public IExportWriter {
public:
    explicit CSqliteWriter(std::string path);
    ~CSqliteWriter() override;

    bool Begin(const ExportSchema& schema) override;
    bool BeginTable(size_t table) override;
    bool WriteRow(const std::vector<DataValue>& values) override;
    bool WriteRows(const std::vector<std::vector<DataValue>>& rows, size_t count) override;
    // Rows handed over from the walking thread come digested (SqliteRowDigest.h).
    bool DigestsRows() const override { return true; }
    void DigestRow(const std::vector<DataValue>& values, std::string& digest) override;
    bool WriteDigestedRows(const std::vector<std::vector<DataValue>>& rows, const std::vector<std::string>& digests,
                           size_t count) override;
    bool EndTable() override;
    bool Finish() override;

private:
    // A table that rows go into: its declaration as made so far, its insert statement and the
    // numbers that kept text.
    struct Target {
        ExportTable table;
        sqlite3_stmt* insert = nullptr;
        std::unique_ptr<CSqliteNumberColumns> numbers;
    };

    // Runs one statement that this program composed; the text must be exactly one statement.
    bool Execute(const std::string& sql);
    // Prepares the target's insert statement (with `count` parameters).
    bool PrepareInsert(Target& target);
    // Inserts one row's first target.table.columns.size() values.
    bool Insert(Target& target, const std::vector<DataValue>& values);
    // Declares the target's table again after CSqliteNumberColumns::Check marked a column.
    bool Redeclare(Target& target);
    // The statement that moves the rows of m_feed into the current table.
    bool PrepareFeed();
    // Stores the rows gathered in m_feedRows into the current table, then forgets them.
    bool InsertFed();
    // Logs the target's notes and lets its statement go.
    void EndTarget(Target& target);
    bool CreateIndexes(size_t table);
    bool FillCatalogTables();
    void CreateViews();
    bool Close();

    std::string m_strPath;
    sqlite3* m_pDb = nullptr;
    Target m_live;     // the current table
    Target m_deleted;  // its table of deleted rows, once made
    std::vector<std::u16string> m_deletedTables;  // the tables of deleted rows made so far
    const ExportSchema* m_pSchema = nullptr;
    size_t m_nTable = 0;
    std::vector<std::vector<bool>> m_unique;  // per table and index: the rows keep it unique
    std::unique_ptr<class CUniqueKeys> m_pKeys;
    std::vector<std::string> m_texts;  // per column: the UTF-8 text bound for the current row
    CSqliteRowFeed m_feed;                                   // the rows of a block, as a table
    sqlite3_stmt* m_pFeedInsert = nullptr;                   // INSERT INTO t SELECT * FROM feed
    std::vector<const std::vector<DataValue>*> m_feedRows;  // the live rows of the block
    std::vector<const std::string*> m_feedDigests;  // their digests (null: none)
    std::vector<SqliteNumber> m_feedForms;  // their Currency and Decimal forms (CSqliteRowFeed::Rows)
};
