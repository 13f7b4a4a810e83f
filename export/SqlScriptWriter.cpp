#include "export/SqlScriptWriter.h"

#include "export/Ddl.h"
#include "cmake/PagelensVersion.h"
#include "reader/ReaderTypes.h"
#include "export/UniqueKeys.h"

CSqlScriptWriter::CSqlScriptWriter(FILE* out, SqlDialect dialect, bool withData)
    : m_pOut(out), m_dialect(dialect), m_bWithData(withData)
{
}

CSqlScriptWriter::~CSqlScriptWriter() = default;

bool CSqlScriptWriter::Put(const std::string& text)
{
    if (std::fwrite(text.data(), 1, text.size(), m_pOut) != text.size())
        return Fail("the script could not be written");
    return true;
}

bool CSqlScriptWriter::Begin(const ExportSchema& schema)
{
    m_pSchema = &schema;
    m_unique.assign(schema.tables.size(), {});
    std::string head = "-- Recovered data saved by Veltra Pagelens v" PAGELENS_VERSION "\n";
    if (m_dialect == SqlDialect::PostgreSql)
        head += "SET client_encoding = 'UTF8';\nSET standard_conforming_strings = on;\n";
    if (m_bWithData)
        head += "BEGIN;\n";
    head += "\n";
    for (const ExportTable& table : schema.tables)
        head += BuildCreateTable(schema, table, m_dialect) + "\n\n";
    return Put(head);
}

bool CSqlScriptWriter::BeginTable(size_t table)
{
    m_nTable = table;
    const ExportTable& t = m_pSchema->tables[table];
    m_pKeys = std::make_unique<CUniqueKeys>(t);
    m_strInsert = "INSERT INTO " + QuoteIdentifier(t.name) + " VALUES (";
    m_widened.assign(t.columns.size(), false);
    return true;
}

bool CSqlScriptWriter::WriteRow(const std::vector<DataValue>& values)
{
    m_pKeys->Add(values);
    const ExportTable& t = m_pSchema->tables[m_nTable];
    std::string& line = m_strLine;  // reused from row to row
    line.clear();
    // A text longer than its column's stated size (damaged rows) widens the column to text
    // instead of failing the load.
    if (m_dialect == SqlDialect::PostgreSql) {
        for (size_t c = 0; c < values.size() && c < t.columns.size(); ++c) {
            const ExportColumn& column = t.columns[c];
            if (m_widened[c] || column.status || column.type != COL_TEXT || column.textLength == 0 ||
                values[c].kind != DataKind::Text || CodePointCount(values[c].text) <= column.textLength)
                continue;
            m_widened[c] = true;
            line += "ALTER TABLE " + QuoteIdentifier(t.name) + " ALTER COLUMN " + QuoteIdentifier(column.name) +
                    " TYPE text;\n";
        }
    }
    line += m_strInsert;
    for (size_t c = 0; c < values.size(); ++c) {
        if (c > 0)
            line += ", ";
        line += SqlLiteral(values[c], m_dialect);
    }
    line += ");\n";
    return Put(line);
}

bool CSqlScriptWriter::EndTable()
{
    m_unique[m_nTable] = m_pKeys->Unique();
    m_pKeys.reset();
    return Put("\n");
}

bool CSqlScriptWriter::Finish()
{
    std::string tail;
    for (size_t t = 0; t < m_pSchema->tables.size(); ++t) {
        const ExportTable& table = m_pSchema->tables[t];
        if (m_unique[t].size() != table.indexes.size())
            m_unique[t].assign(table.indexes.size(), true);
        for (size_t i = 0; i < table.indexes.size(); ++i) {
            const ExportIndex& index = table.indexes[i];
            const bool keepUnique = m_unique[t][i];
            if ((index.unique || index.primary) && !keepUnique)
                Log(u"Index " + index.name + u" of table " + table.name +
                    u" is created without UNIQUE: the recovered rows repeat its key.");
            tail += BuildIndexStatement(table, index, m_dialect, keepUnique) + "\n";
        }
    }
    if (m_dialect == SqlDialect::PostgreSql) {
        for (const ExportTable& table : m_pSchema->tables) {
            for (const ExportForeignKey& key : table.foreignKeys) {
                std::u16string why;
                const std::string statement = BuildForeignKeyStatement(*m_pSchema, table, key, m_unique, why);
                if (statement.empty())
                    Log(why);
                else
                    tail += statement + "\n";
            }
        }
    }
    if (!tail.empty())
        tail += "\n";
    for (const std::string& create : BuildCatalogTables(m_dialect))
        tail += create + "\n";
    if (m_bWithData) {
        for (const ExportQuery& query : m_pSchema->queries)
            tail += "INSERT INTO " + QuoteIdentifier(kQueriesTableName) + " VALUES (" + QuoteLiteral(query.name) + ", " +
                    QuoteLiteral(query.type) + ", " + QuoteLiteral(query.sql) + ");\n";
        for (const ExportRelationship& rel : m_pSchema->relationships)
            tail += "INSERT INTO " + QuoteIdentifier(kRelationshipsTableName) + " VALUES (" + QuoteLiteral(rel.name) +
                    ", " + QuoteLiteral(rel.fromTable) + ", " + QuoteLiteral(JoinNames(rel.fromColumns)) + ", " +
                    QuoteLiteral(rel.toTable) + ", " + QuoteLiteral(JoinNames(rel.toColumns)) + ");\n";
        tail += "COMMIT;\n";
    }
    if (!Put(tail))
        return false;
    if (std::fflush(m_pOut) != 0 || std::ferror(m_pOut))
        return Fail("the script could not be written");
    return true;
}
