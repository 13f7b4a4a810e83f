/*
 * Runs a save of the scanned database. SaveDatabase picks a writer for the requested format,
 * prepares a temporary target (except for a server load), and walks the collected schema table by
 * table through ExportTable. Each table comes from stored application rows, from the complex
 * export's child tables, or from a walk of the file whose rows reach the writer through a row
 * pipe. CSV and TSV saves then add folders of stored files and VBA modules. Finish and the
 * target's Commit end a save; a stop or a failure drops the writer and then discards the target.
 */
#include "export/RecoveredDataExport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

#include "export/ComplexExport.h"
#include "export/DelimitedWriter.h"
#include "export/ExportTarget.h"
#include "export/PostgresLoad.h"
#include "catalog/FrameCore.h"
#include "export/RowPipe.h"
#include "export/RowValues.h"
#include "export/SqlScriptWriter.h"
#include "export/SqliteWriter.h"
#include "export/StoredFiles.h"
#include "export/VbaFolder.h"
#include "reader/TextUtil.h"

namespace {

bool EndsWith(const std::string& text, const std::string& end)
{
    // Folds only the ASCII capitals of text, so end must be given in lower case: "DATA.SQLITE"
    // matches ".sqlite".
    if (text.size() < end.size())
        return false;
    for (size_t i = 0; i < end.size(); ++i) {
        char c = text[text.size() - end.size() + i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != end[i])
            return false;
    }
    return true;
}

// The script writer on a file it owns, written through a large buffer.
class COwnedScriptWriter : public CSqlScriptWriter {
public:
    static constexpr size_t kBufferBytes = size_t{1} << 20;
    COwnedScriptWriter(FILE* file, SqlDialect dialect)
        : CSqlScriptWriter(file, dialect), m_pFile(file), m_pBuffer(std::make_unique<char[]>(kBufferBytes))
    {
        // Full buffering in a 1 MiB block (1 << 20 bytes) lets the stream write the script in
        // large pieces.
        std::setvbuf(m_pFile, m_pBuffer.get(), _IOFBF, kBufferBytes);
    }
    ~COwnedScriptWriter() override
    {
        // The file is closed here only when Finish has not closed it, as on a failed or stopped
        // save.
        if (m_pFile != nullptr)
            std::fclose(m_pFile);
    }
    bool Finish() override
    {
        if (!CSqlScriptWriter::Finish())
            return false;
        const bool synced = ::fsync(fileno(m_pFile)) == 0;
        const bool closed = std::fclose(m_pFile) == 0;
        // m_pFile is cleared so the destructor does not close the stream a second time. Both the
        // sync and the close must succeed.
        m_pFile = nullptr;
        return synced && closed ? true : Fail("the script could not be written");
    }

private:
    FILE* m_pFile;
    std::unique_ptr<char[]> m_pBuffer;  // the stream's buffer, freed after the stream is closed
};

}  // namespace

bool CRecoveredDataExport::SaveVbaFolder(const std::string& folder)
{
    // When the catalog lists no objects or the project has no modules, nothing is written and the
    // save goes on.
    if (m_core.Result().objects.empty())
        return true;
    const VbaProject& project = m_core.FileVbaProject();
    if (project.modules.empty())
        return true;
    std::string error;
    // When either step fails without an error text, as mkdir does, the message names the folder as
    // one that cannot be made.
    if (::mkdir(folder.c_str(), 0755) != 0 || !WriteVbaFolder(project, folder, false, error)) {
        Log(u"Saving failed: " + Utf8ToU16(error.empty() ? folder + ": cannot be made" : error));
        return false;
    }
    Log(u"VBA modules saved: " + DecimalText(static_cast<long long>(project.modules.size())) + u".");
    return true;
}

ExportFormat FormatFromPath(const std::string& out)
{
    // The URI test comes first, then the endings in any letter case: "out.DB" is SQLite and
    // "dump.sql" a SQL script. Every other path is a CSV folder, and TSV is never chosen here.
    if (IsPostgresUri(out))
        return ExportFormat::PostgresServer;
    if (EndsWith(out, ".sqlite") || EndsWith(out, ".sqlite3") || EndsWith(out, ".db"))
        return ExportFormat::Sqlite;
    if (EndsWith(out, ".sql"))
        return ExportFormat::SqlScript;
    return ExportFormat::Csv;
}

CRecoveredDataExport::CRecoveredDataExport(CFrameCore& core) : m_core(core) {}

CRecoveredDataExport::~CRecoveredDataExport() = default;

bool CRecoveredDataExport::SaveFilesFolder(const std::string& folder)
{
    if (!m_pComplex || m_pComplex->TablesWithFiles().empty())
        return true;
    if (::mkdir(folder.c_str(), 0755) != 0) {
        Log(u"Saving failed: " + Utf8ToU16(folder + ": cannot be made"));
        return false;
    }
    StoredFilesRequest request;
    request.folder = folder;
    request.tables = m_pComplex->TablesWithFiles();
    const StoredFilesResult result = ExtractStoredFiles(m_core, request, [this](const std::u16string& line) { Log(line); });
    if (!result.ok) {
        // A failure caused by a stop returns without a log line, so the caller can report the stop
        // instead.
        if (m_core.IsStopRequested() || m_core.IsRunning() == 0)
            return false;
        Log(u"Saving failed: " + Utf8ToU16(result.error.empty() ? folder + ": not written" : result.error));
        return false;
    }
    Log(u"Attachments and OLE objects saved as files: " + DecimalText(static_cast<long long>(result.files)) + u".");
    return true;
}

bool CRecoveredDataExport::ExportChildTable(size_t table, IExportWriter& writer)
{
    const ::ExportTable& t = m_schema.tables[table];
    m_core.ShowCaption(t.name);
    if (!writer.BeginTable(table))
        return false;
    uint64_t rows = 0;
    // WriteChild writes the child table's rows and sets rows to their count. Its log lines are
    // prefixed with the table's name.
    if (!m_pComplex->WriteChild(table, writer, [this, &t](const std::u16string& line) { Log(t.name + u": " + line); },
                                rows) ||
        !writer.EndTable())
        return false;
    m_nRows += rows;
    ++m_nTables;
    if (!m_core.IsStopRequested())
        Log(t.name + u"[" + DecimalText(rows) + u"] records saved.");
    return true;
}

void CRecoveredDataExport::Log(const std::u16string& line)
{
    m_core.SendLogLine(line);
}

bool CRecoveredDataExport::BeginExport(const ExportRequest& request)
{
    // The schema follows the deleted-row choice, so m_bIncludeDeleted must be set before this
    // runs. A new complex export is built over the schema for each save.
    m_schema = CollectExportSchema(m_core.Result(), m_bIncludeDeleted, request.selection);
    m_pComplex = std::make_unique<CComplexExport>(m_core, m_schema);
    for (const std::u16string& note : m_schema.notes)
        Log(note);
    m_applicationRows.clear();
    // The project is read for a file whose catalog lists forms, reports, macros or modules:
    // every .accdb has the storage of an empty one.
    if ((request.format == ExportFormat::Sqlite || request.format == ExportFormat::SqlScript ||
         request.format == ExportFormat::PostgresServer) &&
        !m_core.Result().objects.empty())
        m_applicationRows = AddApplicationTables(m_schema, m_core.Result(), m_core.FileVbaProject());
    return true;
}

bool CRecoveredDataExport::ExportApplicationTable(size_t table, IExportWriter& writer)
{
    if (!writer.BeginTable(table))
        return false;
    for (const std::vector<DataValue>& row : m_applicationRows[table])
        if (!writer.WriteRow(row))
            return false;
    // Not counted with the tables of the file, as the queries and relationships are not.
    return writer.EndTable();
}

bool CRecoveredDataExport::ExportTable(size_t table, IExportWriter& writer)
{
    // The first of three paths that claims the table handles it: stored application rows, a child
    // table of the complex export, or a walk of the file.
    if (m_applicationRows.count(table) != 0)
        return ExportApplicationTable(table, writer);
    if (m_pComplex && m_pComplex->IsChild(table))
        return ExportChildTable(table, writer);
    const ::ExportTable& t = m_schema.tables[table];
    MdbParent& reader = *m_core.Reader();
    m_core.ShowCaption(t.name);
    if (!writer.BeginTable(table))
        return false;
    uint64_t rows = 0;
    uint64_t deletedRows = 0;
    bool failed = false;
    // The writer takes the rows on a second thread while the walk reads the next ones.
    std::optional<CRowPipe> pipe;
    // The entries of its complex cells are read before the walk, which they would disturb.
    CComplexExport* complex = m_pComplex && m_pComplex->IsOwner(table) ? m_pComplex.get() : nullptr;
    if (complex != nullptr)
        complex->BeginOwner(table);
    int columnCount = 0;
    CFrameCore::TableLoad load;
    load.page = t.page;
    load.includeDeleted = m_bIncludeDeleted;
    load.name = t.name;
    load.begin = [&](const CFrameCore::TableColumns& columns) {
        // A table whose definition could not be read makes this return false without creating the
        // pipe. EndTable is still called for it, with no rows.
        if (!columns.definitionRead)
            return false;
        columnCount = columns.columnCount;
        // The table's values, then the row's status when deleted rows are saved.
        pipe.emplace(writer, t.columns.size() + (m_bIncludeDeleted ? 1 : 0));
        return true;
    };
    load.cells = [&](RowCells& cells, int32_t page, int, RowStatus status) {
        std::vector<DataValue>& values = pipe->NextRow();
        if (complex != nullptr)
            complex->TakeKeys(cells);
        // TakeKeys sees the cells before ReadRowValues. A row whose values cannot be read is
        // skipped, never pushed and never counted.
        if (!ReadRowValues(reader, cells, page, columnCount, values, t.columns.size()))
            return CFrameCore::RowVerdict::Skipped;
        if (complex != nullptr)
            complex->Fill(values, status == RowStatus::Live);
        // With deleted rows included, the extra last value holds the row's status text, or null
        // when that text is empty. For a table of three columns the status goes in values[3].
        if (values.size() > t.columns.size()) {
            DataValue& mark = values[t.columns.size()];
            const std::u16string_view text = RowStatusText(status);
            mark.kind = text.empty() ? DataKind::Null : DataKind::Text;
            mark.text.assign(text);
        }
        if (!pipe->Push()) {
            failed = true;
            return CFrameCore::RowVerdict::Stop;
        }
        ++(status == RowStatus::Live ? rows : deletedRows);
        return CFrameCore::RowVerdict::Listed;
    };
    m_core.LoadTable(load);
    if (complex != nullptr)
        complex->EndOwner();
    if (pipe) {
        // After a stop the rows not yet written are of no use.
        const bool stopped = m_core.IsStopRequested() || m_core.IsRunning() == 0;
        // The pipe is finished whenever it exists. Its argument is true only for a stop that was
        // not caused by a failed Push.
        if (!pipe->Finish(stopped && !failed))
            failed = true;
    }
    if (failed || !writer.EndTable())
        return false;
    m_nRows += rows + deletedRows;
    // Deleted rows go to a table of their own, so a table with any counts as two: 10 live and 3
    // deleted rows add 13 rows and 2 tables.
    m_nTables += deletedRows > 0 ? 2 : 1;
    if (!m_core.IsStopRequested()) {
        Log(t.name + u"[" + DecimalText(rows) + u"] records saved.");
        if (deletedRows > 0)
            Log(t.deletedRowsName + u"[" + DecimalText(deletedRows) + u"] records saved.");
    }
    return true;
}

ExportResult CRecoveredDataExport::SaveDatabase(const ExportRequest& request)
{
    m_strError.clear();
    m_nRows = 0;
    m_nTables = 0;
    if (!m_core.Reader()) {
        m_strError = "no database file has been scanned";
        return ExportResult::Failed;
    }
    // Deleted rows are saved as the scan's option shows them, unless the request says otherwise.
    m_bIncludeDeleted = request.includeDeleted ? *request.includeDeleted : m_core.Options().showDeletedRecords == 1;
    const bool folder = request.format == ExportFormat::Csv || request.format == ExportFormat::Tsv;
    const bool server = request.format == ExportFormat::PostgresServer;
    // A connection URI may hold a password: it is shown without it.
    const std::string shown = server ? PostgresUriForDisplay(request.outPath) : request.outPath;
    CExportTarget target;
    // A server load has no local target. Every other format is written to the target's temporary
    // path and made final only by Commit at the end.
    if (!server && !target.Prepare(request.outPath, m_core.Options().filePath, folder, request.force)) {
        m_strError = target.Error();
        return ExportResult::Failed;
    }
    // A stop left over from an earlier run is cleared, and the running flag set, before any table
    // is walked. Every return from here on clears that flag again.
    m_core.ClearStopRequest();
    m_core.SetRunning(1);
    Log(u"Saving recovered data to " + Utf8ToU16(shown) + u"...");
    BeginExport(request);

    std::unique_ptr<IExportWriter> writer;
    switch (request.format) {
    case ExportFormat::Sqlite:
        writer = std::make_unique<CSqliteWriter>(target.TemporaryPath());
        break;
    case ExportFormat::SqlScript: {
        FILE* file = std::fopen(target.TemporaryPath().c_str(), "wb");
        if (file == nullptr) {
            m_strError = request.outPath + ": cannot be written";
            m_core.SetRunning(0);
            return ExportResult::Failed;
        }
        auto script = std::make_unique<COwnedScriptWriter>(file, request.dialect);
        // The spool folder is the folder of the temporary script with its trailing slash, so
        // "/x/out.sql" gives "/x/". A bare name gives ".".
        const size_t slash = target.TemporaryPath().find_last_of('/');
        script->SetInsertRows(request.insertRows);
        script->SetSpoolFolder(slash == std::string::npos ? "." : target.TemporaryPath().substr(0, slash + 1));
        writer = std::move(script);
        break;
    }
    case ExportFormat::PostgresServer:
        writer = std::make_unique<CPostgresLoadWriter>(request.outPath, request.schemaName, request.force,
                                                       request.password);
        break;
    case ExportFormat::Csv:
    case ExportFormat::Tsv:
        writer = std::make_unique<CDelimitedWriter>(target.TemporaryPath(), request.format == ExportFormat::Tsv);
        break;
    }
    writer->m_log = [this](const std::u16string& line) { Log(line); };

    auto fail = [&]() {
        m_strError = shown + ": " + (writer->Error().empty() ? "could not be written" : writer->Error());
        // The writer is destroyed before the target is discarded. This closes a script writer's
        // file and ends a server load's connection, which rolls its open transaction back.
        writer.reset();
        target.Discard();
        m_core.SetRunning(0);
        Log(u"Saving failed: " + Utf8ToU16(m_strError));
        return ExportResult::Failed;
    };
    auto stopped = [&]() {
        writer.reset();
        target.Discard();
        m_core.SetRunning(0);
        Log(u"Saving stopped; " + Utf8ToU16(shown) + (server ? u" was left as it was." : u" was not written."));
        return ExportResult::Stopped;
    };

    if (!writer->Begin(m_schema))
        return fail();
    for (size_t t = 0; t < m_schema.tables.size(); ++t) {
        if (m_core.IsStopRequested() || m_core.IsRunning() == 0)
            return stopped();
        if (!ExportTable(t, *writer))
            return fail();
    }
    if (m_core.IsStopRequested() || m_core.IsRunning() == 0)
        return stopped();
    if (folder && !SaveFilesFolder(target.TemporaryPath() + "/files"))
        return m_core.IsStopRequested() || m_core.IsRunning() == 0 ? stopped() : fail();
    if (folder && !SaveVbaFolder(target.TemporaryPath() + "/vba"))
        return fail();
    if (!writer->Finish())
        return fail();
    // The writer is released before Commit so its output is closed first. A server load has
    // nothing to commit here, as its Finish has already sent COMMIT.
    writer.reset();
    if (!server && !target.Commit()) {
        m_strError = target.Error();
        m_core.SetRunning(0);
        Log(u"Saving failed: " + Utf8ToU16(m_strError));
        return ExportResult::Failed;
    }
    m_core.SetRunning(0);
    Log(u"Recovered data saved to " + Utf8ToU16(shown) + u".");
    return ExportResult::Done;
}
