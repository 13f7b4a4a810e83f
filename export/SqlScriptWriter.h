#pragma once
// The SQL script target, for PostgreSQL (psql) or SQLite (the sqlite3 shell): one transaction
// that creates the tables, inserts the rows, then adds keys, indexes, foreign keys and the
// tables of queries and relationships. With no rows it is the schema alone. The deleted and
// orphaned rows of a table wait in a temporary file while its rows are written, and follow
// them with the CREATE TABLE of its table of deleted rows.

#include <cstdio>
#include <memory>
#include <string>

#include "export/ExportWriter.h"
#include "export/SqlText.h"
#include "export/SqliteNumbers.h"

class CSqlScriptWriter : public IExportWriter {
public:
    // Writes to `out` (not owned); `withData` false leaves out the data and the transaction
    // (the schema command).
    CSqlScriptWriter(FILE* out, SqlDialect dialect, bool withData = true);
    ~CSqlScriptWriter() override;

    bool Begin(const ExportSchema& schema) override;
    bool BeginTable(size_t table) override;
    bool WriteRow(const std::vector<DataValue>& values) override;
    bool EndTable() override;
    bool Finish() override;

    // The folder of the temporary file that holds deleted rows while a table is written (the
    // target's own, so that it has room as the target does); empty: the system's.
    void SetSpoolFolder(std::string folder) { m_strSpoolFolder = std::move(folder); }

private:
    // A table that rows go into: its declaration as made so far, per column whether a text
    // too long for it made it text (PostgreSQL), and the numbers that kept text (SQLite).
    struct Target {
        ExportTable table;
        std::string insert;  // "INSERT INTO "t" VALUES ("
        std::vector<bool> widened;
        std::unique_ptr<CSqliteNumberColumns> numbers;
    };

    bool Put(const std::string& text);
    void StartTarget(Target& target, const ExportTable& table);
    // The statements of one row into `line`; with `alter`, the statements that change the
    // table's columns first (a table made already), else the changes go into its declaration.
    void RowStatements(Target& target, const std::vector<DataValue>& values, bool alter, std::string& line);
    bool OpenSpool();
    // The CREATE TABLE of the table of deleted rows and its rows, then the temporary file goes.
    bool FlushSpool();

    FILE* m_pOut;
    SqlDialect m_dialect;
    bool m_bWithData;
    const ExportSchema* m_pSchema = nullptr;
    size_t m_nTable = 0;
    std::string m_strLine;                     // the statement of the current row
    Target m_live;                             // the current table
    Target m_deleted;                          // its table of deleted rows, once it has a row
    FILE* m_pSpool = nullptr;                  // the rows of m_deleted, until the table ends
    std::string m_strSpoolFolder;
    std::vector<std::vector<bool>> m_unique;   // per table and index: the rows keep it unique
    std::unique_ptr<class CUniqueKeys> m_pKeys;
};
