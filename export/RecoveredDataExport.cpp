#include "RecoveredDataExport.h"

#include <unistd.h>

#include <cstdio>
#include <memory>

#include "DelimitedWriter.h"
#include "ExportTarget.h"
#include "FrameCore.h"
#include "SqlScriptWriter.h"
#include "SqliteWriter.h"
#include "TextUtil.h"

namespace {

bool EndsWith(const std::string& text, const std::string& end)
{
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

std::u16string Count(uint64_t n)
{
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

// The script writer on a file it owns.
class COwnedScriptWriter : public CSqlScriptWriter {
public:
    COwnedScriptWriter(FILE* file, SqlDialect dialect) : CSqlScriptWriter(file, dialect), m_pFile(file) {}
    ~COwnedScriptWriter() override
    {
        if (m_pFile != nullptr)
            std::fclose(m_pFile);
    }
    bool Finish() override
    {
        if (!CSqlScriptWriter::Finish())
            return false;
        const bool synced = ::fsync(fileno(m_pFile)) == 0;
        const bool closed = std::fclose(m_pFile) == 0;
        m_pFile = nullptr;
        return synced && closed ? true : Fail("the script could not be written");
    }

private:
    FILE* m_pFile;
};

}  // namespace

ExportFormat FormatFromPath(const std::string& out)
{
    if (EndsWith(out, ".sqlite") || EndsWith(out, ".sqlite3") || EndsWith(out, ".db"))
        return ExportFormat::Sqlite;
    if (EndsWith(out, ".sql"))
        return ExportFormat::SqlScript;
    return ExportFormat::Csv;
}

CRecoveredDataExport::CRecoveredDataExport(CFrameCore& core) : m_core(core) {}

void CRecoveredDataExport::Log(const std::u16string& line)
{
    m_core.SendLogLine(line);
}

bool CRecoveredDataExport::BeginExport(const ExportRequest&)
{
    m_schema = CollectExportSchema(m_core);
    for (const std::u16string& note : m_schema.notes)
        Log(note);
    return true;
}

bool CRecoveredDataExport::ExportTable(size_t table, IExportWriter& writer)
{
    const ::ExportTable& t = m_schema.tables[table];
    MdbParent& reader = *m_core.m_pReader;
    m_core.ShowCaption(t.name);
    if (!writer.BeginTable(table))
        return false;
    uint64_t rows = 0;
    bool failed = false;
    if (t.page >= 0 && static_cast<uint64_t>(t.page) <= reader.m_nPageCount && reader.ParseTableDef(t.page)) {
        m_core.m_nCurrentTablePage = t.page;
        std::vector<CDataValue> values;
        m_core.WalkRecordRows(t.page, [&](RowCells& cells, int32_t page, std::u16string_view status) {
            if (failed)
                return;
            values.clear();
            const int n = m_core.CurrentColumnCount();
            bool allBlank = true;
            for (int j = 0; j < n; ++j) {
                CDataValue value = ReadDataValue(reader, j, cells, page);
                allBlank = allBlank && value.blankInGrid;
                if (j < t.tableColumns)
                    values.push_back(std::move(value));
            }
            // A row of blank cells takes no line in the record list, and no row here.
            if (allBlank)
                return;
            values.resize(static_cast<size_t>(t.tableColumns));
            if (static_cast<int>(t.columns.size()) > t.tableColumns) {
                CDataValue mark;
                if (!status.empty()) {
                    mark.kind = DataKind::Text;
                    mark.text = std::u16string(status);
                }
                values.push_back(std::move(mark));
            }
            if (!writer.WriteRow(values)) {
                failed = true;
                m_core.SetRunning(0);  // ends the walk
                return;
            }
            ++rows;
        });
    }
    if (failed || !writer.EndTable())
        return false;
    m_nRows += rows;
    ++m_nTables;
    if (!m_core.IsStopRequested())
        Log(t.name + u"[" + Count(rows) + u"] records saved.");
    return true;
}

ExportResult CRecoveredDataExport::SaveDatabase(const ExportRequest& request)
{
    m_strError.clear();
    m_nRows = 0;
    m_nTables = 0;
    if (!m_core.m_pReader) {
        m_strError = "no database file has been scanned";
        return ExportResult::Failed;
    }
    // The record walk and the schema follow the scan's option; a request that says otherwise
    // holds it for the length of the save.
    struct DeletedRowsOption {
        int& option;
        int saved;
        ~DeletedRowsOption() { option = saved; }
    } deletedRows{m_core.m_options.showDeletedRecords, m_core.m_options.showDeletedRecords};
    if (request.includeDeleted)
        m_core.m_options.showDeletedRecords = *request.includeDeleted ? 1 : 0;
    const bool folder = request.format == ExportFormat::Csv || request.format == ExportFormat::Tsv;
    CExportTarget target;
    if (!target.Prepare(request.outPath, m_core.m_options.filePath, folder, request.force)) {
        m_strError = target.Error();
        return ExportResult::Failed;
    }
    m_core.m_bStopRequested.store(false);
    m_core.SetRunning(1);
    Log(u"Saving recovered data to " + Utf8ToU16(request.outPath) + u"...");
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
        writer = std::make_unique<COwnedScriptWriter>(file, request.dialect);
        break;
    }
    case ExportFormat::Csv:
    case ExportFormat::Tsv:
        writer = std::make_unique<CDelimitedWriter>(target.TemporaryPath(), request.format == ExportFormat::Tsv);
        break;
    }
    writer->m_log = [this](const std::u16string& line) { Log(line); };

    auto fail = [&]() {
        m_strError = request.outPath + ": " + (writer->Error().empty() ? "could not be written" : writer->Error());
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
        Log(u"Saving stopped; " + Utf8ToU16(request.outPath) + u" was not written.");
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
    if (!writer->Finish())
        return fail();
    writer.reset();
    if (!target.Commit()) {
        m_strError = target.Error();
        m_core.SetRunning(0);
        Log(u"Saving failed: " + Utf8ToU16(m_strError));
        return ExportResult::Failed;
    }
    m_core.SetRunning(0);
    Log(u"Recovered data saved to " + Utf8ToU16(request.outPath) + u".");
    return ExportResult::Done;
}
