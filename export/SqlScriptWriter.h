#pragma once
// The SQL script target, for PostgreSQL (psql) or SQLite (the sqlite3 shell): one transaction
// that creates the tables, loads the rows, then adds keys, indexes, foreign keys and the
// tables of queries and relationships. With no rows it is the schema alone. PostgreSQL scripts
// load the rows in COPY ... FROM stdin blocks of its text format, as its own dumps do, and end
// with ANALYZE of the tables loaded; SQLite scripts, and PostgreSQL scripts made with
// SetInsertRows, hold one INSERT per row. The deleted and
// orphaned rows of a table wait in a temporary file while its rows are written, and follow
// them with the CREATE TABLE of its table of deleted rows.

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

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
    // PostgreSQL: one INSERT per row instead of COPY blocks (for loaders that read plain
    // statements only). Set before Begin.
    void SetInsertRows(bool inserts) { m_bInsertRows = inserts; }

protected:
    // Where the script goes. Statements (several at once, or none but blank lines); a COPY
    // statement whose rows follow; lines of rows (whole lines, or pieces of them for a block
    // held in a file); the end of the block. Each writes to the file unless a target that
    // talks to a server puts them there itself.
    virtual bool Put(const std::string& text);
    virtual bool PutCopyBegin(const std::string& copy);
    virtual bool PutCopyData(std::string_view rows);
    virtual bool PutCopyEnd();
    // Statements run after BEGIN, before the first CREATE TABLE.
    void SetPreamble(std::string statements) { m_strPreamble = std::move(statements); }

private:
    bool Write(std::string_view text);
    // A table that rows go into: its declaration as made so far, per column whether a text
    // too long for it made it text (PostgreSQL), and the numbers that kept text (SQLite).
    struct Target {
        ExportTable table;
        std::string insert;  // "INSERT INTO "t" VALUES ("
        std::string copy;    // "COPY "t" ("a", "b") FROM stdin;\n"
        std::vector<bool> widened;
        std::unique_ptr<CSqliteNumberColumns> numbers;
    };

    void StartTarget(Target& target, const ExportTable& table);
    // Whether rows go in COPY blocks.
    bool CopyRows() const { return m_dialect == SqlDialect::PostgreSql && !m_bInsertRows; }
    // One row: into `before` the statements that change the table's columns first (with
    // `alter`: a table made already; else the changes go into its declaration), into `row`
    // its INSERT statement or its line of a COPY block.
    void RowStatements(Target& target, const std::vector<DataValue>& values, bool alter, std::string& before,
                       std::string& row);
    bool OpenSpool();
    // The CREATE TABLE of the table of deleted rows and its rows, then the temporary file goes.
    bool FlushSpool();

    FILE* m_pOut;
    SqlDialect m_dialect;
    bool m_bWithData;
    const ExportSchema* m_pSchema = nullptr;
    size_t m_nTable = 0;
    bool m_bInsertRows = false;
    std::string m_strPreamble;
    std::string m_strBefore;                   // the statements before the current row
    std::string m_strLine;                     // the statement or COPY line of the current row
    bool m_bCopyOpen = false;                  // a COPY block of the current table is open
    std::vector<std::u16string> m_analyze;     // the tables that rows went into
    Target m_live;                             // the current table
    Target m_deleted;                          // its table of deleted rows, once it has a row
    FILE* m_pSpool = nullptr;                  // the rows of m_deleted, until the table ends
    std::string m_strSpoolFolder;
    std::vector<std::vector<bool>> m_unique;   // per table and index: the rows keep it unique
    std::unique_ptr<class CUniqueKeys> m_pKeys;
};
