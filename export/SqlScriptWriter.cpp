/*
 * Writes an SQL script of the recovered data. Begin puts the header, an optional transaction and
 * every CREATE TABLE; each table then runs BeginTable, WriteRow per row and EndTable; Finish
 * appends the indexes, foreign keys, catalog tables with queries and relationships, ANALYZE and
 * COMMIT. Live rows go straight to the output as COPY blocks or INSERT lines, as CopyRows chooses.
 * Deleted rows wait in a temporary spool file and follow their table under their own CREATE TABLE.
 * Key uniqueness gathered from the live rows decides which indexes keep UNIQUE.
 */
#include "export/SqlScriptWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include "export/Ddl.h"
#include "cmake/PagelensVersion.h"
#include "reader/ReaderTypes.h"
#include "export/UniqueKeys.h"

CSqlScriptWriter::CSqlScriptWriter(FILE* out, SqlDialect dialect, bool withData)
    : m_pOut(out), m_dialect(dialect), m_bWithData(withData)
{
}

CSqlScriptWriter::~CSqlScriptWriter()
{
    // The spool is open only between a table's first deleted row and FlushSpool, so it is still
    // open here only when a save ends mid-table.
    if (m_pSpool != nullptr)
        std::fclose(m_pSpool);
}

bool CSqlScriptWriter::Write(std::string_view text)
{
    if (std::fwrite(text.data(), 1, text.size(), m_pOut) != text.size())
        return Fail("the script could not be written");
    return true;
}

bool CSqlScriptWriter::Put(const std::string& text)
{
    return Write(text);
}

bool CSqlScriptWriter::PutCopyBegin(const std::string& copy)
{
    return Write(copy);
}

bool CSqlScriptWriter::PutCopyData(std::string_view rows)
{
    return Write(rows);
}

bool CSqlScriptWriter::PutCopyEnd()
{
    return Write("\\.\n");
}

bool CSqlScriptWriter::Begin(const ExportSchema& schema)
{
    m_pSchema = &schema;
    // Every table's uniqueness list starts empty. Finish treats a list whose size differs from the
    // table's index count as all unique, which covers tables that never reached EndTable.
    m_unique.assign(schema.tables.size(), {});
    m_analyze.clear();
    std::string head = "-- Recovered data saved by Veltra Pagelens v" PAGELENS_VERSION "\n";
    if (m_dialect == SqlDialect::PostgreSql)
        head += "SET client_encoding = 'UTF8';\nSET standard_conforming_strings = on;\n";
    if (m_bWithData)
        head += "BEGIN;\n" + m_strPreamble;
    head += "\n";
    for (const ExportTable& table : schema.tables)
        head += BuildCreateTable(schema, table, m_dialect) + "\n\n";
    return Put(head);
}

void CSqlScriptWriter::StartTarget(Target& target, const ExportTable& table)
{
    target.table = table;
    target.insert = "INSERT INTO " + QuoteIdentifier(table.name) + " VALUES (";
    target.copy = "COPY " + QuoteIdentifier(table.name) + " (";
    for (size_t c = 0; c < table.columns.size(); ++c)
        target.copy += (c > 0 ? ", " : "") + QuoteIdentifier(table.columns[c].name);
    target.copy += ") FROM stdin;\n";
    // widened marks each column already turned to text, so its ALTER is emitted at most once per
    // table.
    target.widened.assign(table.columns.size(), false);
    target.numbers = std::make_unique<CSqliteNumberColumns>(table);
}

bool CSqlScriptWriter::BeginTable(size_t table)
{
    m_nTable = table;
    const ExportTable& t = m_pSchema->tables[table];
    m_pKeys = std::make_unique<CUniqueKeys>(t);
    StartTarget(m_live, t);
    m_deleted.numbers.reset();
    m_bCopyOpen = false;
    return true;
}

// Builds into `line` the statements that must come before the row (widening or redeclaring a
// column) and into `row` the row itself, as a COPY line or an INSERT. With `alter` false a widened
// column is instead declared as unbounded text in the target's own table copy, which its later
// CREATE TABLE uses.
void CSqlScriptWriter::RowStatements(Target& target, const std::vector<DataValue>& values, bool alter,
                                     std::string& line, std::string& row)
{
    ExportTable& t = target.table;
    line.clear();
    row.clear();
    // A text longer than its column's stated size (damaged rows) widens the column to text
    // instead of failing the load.
    if (m_dialect == SqlDialect::PostgreSql) {
        for (size_t c = 0; c < values.size() && c < t.columns.size(); ++c) {
            ExportColumn& column = t.columns[c];
            // Only bounded text columns without the status flag are checked, counting code points.
            // For example, a 12-character value in a column of length 10 widens it, while a
            // 10-character one does not.
            if (target.widened[c] || column.status || column.type != COL_TEXT || column.textLength == 0 ||
                values[c].kind != DataKind::Text || CodePointCount(values[c].text) <= column.textLength)
                continue;
            target.widened[c] = true;
            if (alter)
                line += "ALTER TABLE " + QuoteIdentifier(t.name) + " ALTER COLUMN " + QuoteIdentifier(column.name) +
                        " TYPE text;\n";
            else
                column.textLength = 0;
        }
    } else if (target.numbers->Check(values, t) && alter) {
        // A value of more digits than a number keeps: the column is declared again, without
        // NUMERIC, before the value goes in.
        std::vector<std::u16string> names{kQueriesTableName, kRelationshipsTableName};
        for (const ExportTable& other : m_pSchema->tables) {
            names.push_back(other.name);
            names.push_back(other.deletedRowsName);
        }
        const std::u16string scratch = UniqueName(u"pagelens_redeclared", names);
        for (const std::string& statement : BuildRedeclareStatements(*m_pSchema, t, scratch))
            line += statement + "\n";
    }
    if (CopyRows()) {
        // A row of fewer values than columns gets NULL in the rest, as its INSERT would.
        for (size_t c = 0; c < t.columns.size(); ++c) {
            if (c > 0)
                row.push_back('\t');
            if (c < values.size())
                AppendCopyField(row, values[c]);
            else
                row += "\\N";
        }
        row.push_back('\n');
        return;
    }
    row += target.insert;
    for (size_t c = 0; c < values.size() && c < t.columns.size(); ++c) {
        if (c > 0)
            row += ", ";
        row += SqlLiteral(values[c], m_dialect);
    }
    row += ");\n";
}

bool CSqlScriptWriter::WriteRow(const std::vector<DataValue>& values)
{
    // Deleted rows bypass the key tracker, so they never make an index lose UNIQUE.
    if (!IsDeletedRow(m_pSchema->tables[m_nTable], values)) {
        m_pKeys->Add(values);
        RowStatements(m_live, values, true, m_strBefore, m_strLine);
        if (!CopyRows())
            return Put(m_strBefore) && Put(m_strLine);
        // A column changed ends the block: the change runs between two blocks.
        if (!m_strBefore.empty() && m_bCopyOpen) {
            m_bCopyOpen = false;
            if (!PutCopyEnd())
                return false;
        }
        // A new COPY block starts after any preceding statements. The table is listed once for
        // ANALYZE even when its rows span several consecutive blocks.
        if (!m_bCopyOpen) {
            m_bCopyOpen = true;
            if (!Put(m_strBefore) || !PutCopyBegin(m_live.copy))
                return false;
            if (m_analyze.empty() || m_analyze.back() != m_live.table.name)
                m_analyze.push_back(m_live.table.name);
        }
        return PutCopyData(m_strLine);
    }
    // Deleted rows cannot join the live COPY stream, since their table is created only after the
    // live rows end, so they wait in the spool.
    if (!m_deleted.numbers) {
        StartTarget(m_deleted, DeletedRowsTable(m_pSchema->tables[m_nTable]));
        if (!OpenSpool())
            return Fail("the deleted rows could not be held for the script");
    }
    RowStatements(m_deleted, values, false, m_strBefore, m_strLine);
    // With alter false m_strBefore always stays empty, so only the row line goes to the spool.
    if (std::fwrite(m_strLine.data(), 1, m_strLine.size(), m_pSpool) != m_strLine.size())
        return Fail("the deleted rows could not be held for the script");
    return true;
}

bool CSqlScriptWriter::OpenSpool()
{
    if (m_pSpool != nullptr)
        return true;
    // O_TMPFILE needs a folder on a file system that supports it; on any failure the spool falls
    // back to tmpfile.
    if (!m_strSpoolFolder.empty()) {
        // A file without a name in the target's folder: it goes when it is closed.
        const int fd = ::open(m_strSpoolFolder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd >= 0 && (m_pSpool = ::fdopen(fd, "w+b")) == nullptr)
            ::close(fd);
    }
    if (m_pSpool == nullptr)
        m_pSpool = std::tmpfile();
    return m_pSpool != nullptr;
}

bool CSqlScriptWriter::FlushSpool()
{
    if (!m_deleted.numbers)
        return true;
    for (const std::u16string& note : m_deleted.numbers->Notes(m_deleted.table))
        Log(note);
    m_deleted.numbers.reset();
    const bool copy = CopyRows();
    if (copy)
        m_analyze.push_back(m_deleted.table.name);
    // The spool was written through its stream, so it is flushed and rewound before being copied
    // into the script in 64 KiB pieces.
    bool ok = Put(BuildCreateTable(*m_pSchema, m_deleted.table, m_dialect) + "\n") &&
              (!copy || PutCopyBegin(m_deleted.copy)) && std::fflush(m_pSpool) == 0 &&
              std::fseek(m_pSpool, 0, SEEK_SET) == 0;
    char buffer[1 << 16];
    while (ok) {
        const size_t n = std::fread(buffer, 1, sizeof buffer, m_pSpool);
        if (n == 0) {
            ok = !std::ferror(m_pSpool);
            break;
        }
        ok = copy ? PutCopyData(std::string_view(buffer, n)) : Put(std::string(buffer, n));
    }
    std::fclose(m_pSpool);
    m_pSpool = nullptr;
    // Any failure reading the spool or writing its rows reports the same script error. On success
    // a blank line separates the next table.
    return ok && (!copy || PutCopyEnd()) ? Put("\n") : Fail("the script could not be written");
}

bool CSqlScriptWriter::EndTable()
{
    // The table's key results are kept for Finish before the tracker goes, so EndTable must run
    // after the last WriteRow of each table.
    m_unique[m_nTable] = m_pKeys->Unique();
    m_pKeys.reset();
    if (m_live.numbers)
        for (const std::u16string& note : m_live.numbers->Notes(m_live.table))
            Log(note);
    m_live.numbers.reset();
    const bool closed = !m_bCopyOpen || PutCopyEnd();
    m_bCopyOpen = false;
    // The live COPY block is closed before the spooled deleted rows follow, since they need their
    // own CREATE TABLE first.
    return closed && Put("\n") && FlushSpool();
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
            // A unique or primary index whose key repeats among the live rows is still created,
            // but without UNIQUE, and the log says why.
            if ((index.unique || index.primary) && !keepUnique)
                Log(u"Index " + index.name + u" of table " + table.name +
                    u" is created without UNIQUE: the recovered rows repeat its key.");
            tail += BuildIndexStatement(table, index, m_dialect, keepUnique) + "\n";
        }
    }
    // Foreign keys are added only in the PostgreSQL dialect. A key that cannot be built yields an
    // empty statement and a logged reason instead.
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
        // The planner's statistics of the tables loaded, before the first query needs them.
        if (CopyRows() && !m_analyze.empty()) {
            tail += "ANALYZE ";
            for (size_t i = 0; i < m_analyze.size(); ++i)
                tail += (i > 0 ? ", " : "") + QuoteIdentifier(m_analyze[i]);
            tail += ";\n";
        }
        tail += "COMMIT;\n";
    }
    if (!Put(tail))
        return false;
    // m_pOut is flushed and its error flag checked here, since a failure of buffered writes may
    // only surface at this point.
    if (m_pOut != nullptr && (std::fflush(m_pOut) != 0 || std::ferror(m_pOut)))
        return Fail("the script could not be written");
    return true;
}
