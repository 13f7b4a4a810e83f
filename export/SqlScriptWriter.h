#pragma once
// The SQL script target, for PostgreSQL (psql) or SQLite (the sqlite3 shell): one transaction
// that creates the tables, inserts the rows, then adds keys, indexes, foreign keys and the
// tables of queries and relationships. With no rows it is the schema alone.

#include <cstdio>
#include <memory>
#include <string>

#include "export/ExportWriter.h"
#include "export/SqlText.h"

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

private:
    bool Put(const std::string& text);

    FILE* m_pOut;
    SqlDialect m_dialect;
    bool m_bWithData;
    const ExportSchema* m_pSchema = nullptr;
    size_t m_nTable = 0;
    std::string m_strInsert;                   // "INSERT INTO "t" VALUES (" of the current table
    std::string m_strLine;                     // the statement of the current row
    std::vector<bool> m_widened;               // per column of the current table: made text
    std::vector<std::vector<bool>> m_unique;   // per table and index: the rows keep it unique
    std::unique_ptr<class CUniqueKeys> m_pKeys;
};
