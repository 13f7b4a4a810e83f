#pragma once
// The SQLite database target: tables with the rows through prepared statements in one
// transaction, then the keys and indexes, the tables of queries and relationships, and a view
// for each select query whose text SQLite accepts as one plain SELECT.

#include <memory>
#include <string>
#include <vector>

#include "export/ExportWriter.h"

struct sqlite3;
struct sqlite3_stmt;

class CSqliteWriter : public IExportWriter {
public:
    explicit CSqliteWriter(std::string path);
    ~CSqliteWriter() override;

    bool Begin(const ExportSchema& schema) override;
    bool BeginTable(size_t table) override;
    bool WriteRow(const std::vector<DataValue>& values) override;
    bool EndTable() override;
    bool Finish() override;

private:
    // Runs one statement that this program composed; the text must be exactly one statement.
    bool Execute(const std::string& sql);
    bool CreateIndexes(size_t table);
    bool FillCatalogTables();
    void CreateViews();
    bool Close();

    std::string m_strPath;
    sqlite3* m_pDb = nullptr;
    sqlite3_stmt* m_pInsert = nullptr;
    const ExportSchema* m_pSchema = nullptr;
    size_t m_nTable = 0;
    std::vector<std::vector<bool>> m_unique;  // per table and index: the rows keep it unique
    std::unique_ptr<class CUniqueKeys> m_pKeys;
    std::vector<std::string> m_texts;  // per column: the UTF-8 text bound for the current row
};
