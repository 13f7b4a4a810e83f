#pragma once
// The engine of a save of recovered data, which the viewer's command (SaveCommand) and
// `pagelens-cli export` both run: after a scan, the tables of its result with the rows that
// the record list shows without deleted records, their keys and indexes, the relationships
// and the queries go into a new SQLite database, an SQL script or a folder of CSV/TSV files.
// The deleted and orphaned rows, when saved, go into a table of their own per table. It runs on the
// worker thread of the frame core like a table load: progress through the progress bar, log
// lines through the log, and the stop request ends it with nothing written.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "export/ApplicationObjects.h"
#include "export/ExportSchema.h"
#include "export/SqlText.h"

class CComplexExport;
class CFrameCore;
class IExportWriter;

// PostgresServer: outPath is a connection URI and the rows go straight into that database.
enum class ExportFormat { Sqlite, SqlScript, Csv, Tsv, PostgresServer };

struct ExportRequest {
    std::string outPath;
    ExportFormat format = ExportFormat::Sqlite;
    SqlDialect dialect = SqlDialect::PostgreSql;
    bool force = false;
    // A PostgreSQL script holds one INSERT per row instead of COPY blocks.
    bool insertRows = false;
    // PostgresServer: the new schema that the tables go into (empty: the connection's
    // default), and a password for the connection, used once and not kept.
    std::string schemaName;
    std::string password;
    // Whether deleted and orphaned rows are saved, in a table "NAME (deleted rows)" with a
    // pagelens_status column that marks them; unset: as the scan's "Show Deleted Records"
    // option shows them.
    std::optional<bool> includeDeleted;
    // The tables, queries and relationships saved; unset lists: all that the scan lists.
    ScanSelection selection;
};

enum class ExportResult { Done, Stopped, Failed };

// The format that OUT's name asks for: a postgresql:// or postgres:// URI a server, .sqlite,
// .sqlite3 and .db give SQLite, .sql a script, anything else a CSV folder.
ExportFormat FormatFromPath(const std::string& out);

class CRecoveredDataExport {
public:
    explicit CRecoveredDataExport(CFrameCore& core);
    ~CRecoveredDataExport();

    // The whole save. Sets the running flag for its duration (Stop clears it).
    ExportResult SaveDatabase(const ExportRequest& request);
    // The reason of the last failure, in plain words.
    const std::string& Error() const { return m_strError; }
    // Number of rows written by the last save.
    uint64_t RowsWritten() const { return m_nRows; }
    // Number of tables saved by the last save (the tables of deleted rows among them).
    size_t TablesWritten() const { return m_nTables; }

private:
    // Checks the target and collects the schema; creates the writer.
    bool BeginExport(const ExportRequest& request);
    // Writes one table's rows; false when writing failed.
    bool ExportTable(size_t table, IExportWriter& writer);
    // Writes the rows of an added table of m_applicationRows.
    bool ExportApplicationTable(size_t table, IExportWriter& writer);
    // Writes the rows of a complex column's child table.
    bool ExportChildTable(size_t table, IExportWriter& writer);
    // The files/ folder of a CSV/TSV save: the attachments and OLE objects as `extract` writes them.
    bool SaveFilesFolder(const std::string& folder);
    // The vba/ folder of a CSV/TSV save, when the file's project has modules.
    bool SaveVbaFolder(const std::string& folder);
    void Log(const std::u16string& line);

    CFrameCore& m_core;
    ExportSchema m_schema;
    // The rows of the tables of forms, reports, macros and modules that a SQL target adds.
    ApplicationRows m_applicationRows;
    // The child tables of complex columns and the added columns of their owning tables.
    std::unique_ptr<CComplexExport> m_pComplex;
    bool m_bIncludeDeleted = false;  // deleted and orphaned rows are saved, with their status
    std::string m_strError;
    uint64_t m_nRows = 0;
    size_t m_nTables = 0;
};
