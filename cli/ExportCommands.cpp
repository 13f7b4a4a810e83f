// pagelens-cli export and schema: one scan run through the frame core, then the save of the
// recovered data or the DDL of the tables.

#include "cli/ExportCommands.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "cli/CliOptions.h"
#include "cli/CliSession.h"
#include "cli/ProgressLine.h"
#include "export/ComplexExport.h"
#include "export/Ddl.h"
#include "export/RecoveredDataExport.h"
#include "export/SqlScriptWriter.h"
#include "reader/TextUtil.h"

namespace {

// Shared help text for --hide-deleted. Help() places it after each command's own options, so
// export and schema describe it in the same words.
const char* const kDeletedRowsHelp =
    "  --hide-deleted       leave out the deleted and orphaned rows and their tables (and\n"
    "                       the tables that the catalog marks as deleted)\n";
const char* const kExportExitHelp = "\nExit status: 0 done, 1 failed (the reason is printed), 2 usage error, 3 no such table.\n";

// Builds the help text in a fixed order: the usage text, then "Options:", then the command's own
// options, then the deleted-rows, scan and general option texts, and finally the exit-status
// lines.
std::string Help(const char* head, const char* own)
{
    return std::string(head) + "\nOptions:\n" + own + kDeletedRowsHelp + kScanOptionsHelp + kGeneralOptionsHelp +
           kExportExitHelp;
}

// Declares only the scan and hide-deleted option groups for the common parser. --format,
// --dialect, --inserts, --schema and --force are handled by Parse below and taken out before that
// parser sees the arguments.
const CliCommand kExport{
    "export",
    Help("Usage: pagelens-cli export FILE OUT [options]\n"
         "       pagelens-cli export FILE postgresql://USER@HOST:PORT/DB [options]\n"
         "Saves the tables of FILE that 'pagelens-cli tables' lists with the same options: their\n"
         "columns and rows (full-precision numbers, exact Currency and Decimal digits, dates as\n"
         "YYYY-MM-DD HH:MM:SS, whole memos and OLE objects), their keys and indexes, the\n"
         "relationships as foreign keys and the saved queries. A table holds the rows that\n"
         "'records --hide-deleted' lists; the rows marked as deleted and the orphaned rows go\n"
         "to a table \"TABLE (deleted rows)\" (in a folder: \"TABLE (deleted rows).csv\"), made\n"
         "when there are such rows, with the same columns and a last column pagelens_status\n"
         "(\"Deleted Record\" or \"Orphaned Record\"), without keys or indexes. In SQLite,\n"
         "Currency and Decimal columns are NUMERIC and their values numbers, except a value of\n"
         "more than 15 significant digits, which keeps its exact digits as text (the log says\n"
         "where). OUT is written under a temporary name beside it and takes its name only when\n"
         "complete; FILE is never written. The data of a FILE encrypted with a password (read\n"
         "with --password-file or PAGELENS_PASSWORD) is written unencrypted: OUT is not\n"
         "protected by that password. A postgresql:// or postgres:// URI (any libpq connection\n"
         "URI; libpq's environment and ~/.pgpass supply what it leaves out) loads the tables\n"
         "straight into that existing database, in one transaction: a failure or a stop leaves\n"
         "the database as it was.\n",
         "  --format F           sqlite (a new SQLite database), sql (an SQL script), csv or tsv\n"
         "                       (a folder of one file per table, and queries.sql); by default\n"
         "                       from OUT's name: .sqlite, .sqlite3, .db give sqlite, .sql gives\n"
         "                       sql, anything else csv\n"
         "  --dialect D          the SQL of a script: postgresql (default, for psql) or sqlite\n"
         "  --inserts            a PostgreSQL script with one INSERT per row instead of COPY\n"
         "                       blocks, for loaders other than psql\n"
         "  --schema NAME        server: make schema NAME and load the tables into it\n"
         "  --force              replace an existing OUT (server: tables of the same names)\n"),
    {"FILE", "OUT"},
    kOptScan | kOptHideDeleted};

// Declares one positional, FILE. Parse takes any further positionals for itself as TABLE names, so
// the common parser never sees them.
const CliCommand kSchema{
    "schema",
    Help("Usage: pagelens-cli schema FILE [TABLE...] [options]\n"
         "Prints the DDL of the export of FILE: CREATE TABLE with the columns and their types,\n"
         "the primary keys and indexes, and the foreign keys, for every table that\n"
         "'pagelens-cli tables' lists or for the TABLE names given. The tables of deleted rows\n"
         "that export adds where a table has such rows are not printed.\n",
         "  --dialect D          postgresql (default) or sqlite\n"),
    {"FILE"},
    kOptScan | kOptHideDeleted};

// Lowers ASCII letters only and leaves every other byte as it is. For example, "SQLite" becomes
// "sqlite", so option values are matched without regard to case.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Converts the UTF-16 text to UTF-8 and ends it with a newline. It is used for log lines and notes
// written to standard error.
void PrintLine(FILE* out, const std::u16string& text)
{
    std::fprintf(out, "%s\n", U16ToUtf8(text).c_str());
}

// The options of export and schema, taken out of the arguments before the common parser sees
// the rest.
struct ExportOptions {
    std::string format;  // empty: from OUT's name
    // Used by both commands. For export it picks the SQL of a script; for schema it picks the
    // dialect of the printed DDL.
    std::string dialect = "postgresql";
    // Set only by export; schema leaves --force to the common parser.
    bool force = false;
    bool inserts = false;
    std::string schema;  // export to a server: the new schema
    std::vector<std::string> tables;  // schema: the TABLE names after FILE
};

// -1 when the command runs, else its exit status.
int Parse(const Args& args, const CliCommand& command, CliOptions& options, ExportOptions& own)
{
    // Decides which options this function handles itself. For schema, --format, --schema, --force
    // and --inserts fall through to the common parser, which judges them.
    const bool exporting = std::string(command.name) == "export";
    Args rest;
    size_t positional = 0;
    bool optionsEnded = false;
    // Export passes every positional on. Schema passes on only as many positionals as the command
    // declares (one, FILE) and keeps the rest as TABLE names. For example, "schema db.mdb A B"
    // passes db.mdb on and collects A and B.
    auto keepPositional = [&](const std::string& a) {
        if (exporting || positional++ < command.positionals.size())
            rest.push_back(a);
        else
            own.tables.push_back(a);
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Treats an argument as a positional when it is "-", empty, does not start with '-', or
        // comes after "--".
        if (optionsEnded || a == "-" || a.empty() || a[0] != '-') {
            keepPositional(a);
            continue;
        }
        // Keeps "--" in the rest, so the common parser also stops reading options there and treats
        // what follows as positionals.
        if (a == "--") {
            optionsEnded = true;
            rest.push_back(a);
            continue;
        }
        // Only long options are split at '='. For example, "--format=csv" gives name "--format"
        // and value "csv", while a short option stays whole. The rfind with position 0 is a prefix
        // test.
        const size_t equals = a.rfind("--", 0) == 0 ? a.find('=') : std::string::npos;
        const std::string name = a.substr(0, equals);
        // Takes the value written after '=', or else takes the next argument and advances i past
        // it. Returns false when the option is the last argument. "--format=" yields an empty
        // value.
        auto value = [&](std::string& out) {
            if (equals != std::string::npos)
                out = a.substr(equals + 1);
            else if (i + 1 < args.size())
                out = args[++i];
            else
                return false;
            return true;
        };
        std::string v;
        if (name == "--format" && exporting) {
            if (!value(v))
                return UsageError(command.name, "option '--format' needs a value");
            v = Lower(v);
            if (v != "sqlite" && v != "sql" && v != "csv" && v != "tsv")
                return UsageError(command.name, "unknown format '" + v + "' (sqlite, sql, csv or tsv)");
            own.format = v;
        } else if (name == "--schema" && exporting) {
            // An empty schema name is refused as a missing value, because a server schema needs a
            // name.
            if (!value(v) || v.empty())
                return UsageError(command.name, "option '--schema' needs a value");
            own.schema = v;
        } else if (name == "--dialect") {
            if (!value(v))
                return UsageError(command.name, "option '--dialect' needs a value");
            v = Lower(v);
            if (v != "postgresql" && v != "sqlite")
                return UsageError(command.name, "unknown dialect '" + v + "' (postgresql or sqlite)");
            own.dialect = v;
        } else if ((name == "--force" || name == "--inserts") && exporting) {
            // These two are flags, so a form such as "--force=yes" is a usage error rather than
            // being silently accepted.
            if (equals != std::string::npos)
                return UsageError(command.name, "option '" + name + "' takes no value");
            (name == "--force" ? own.force : own.inserts) = true;
        } else if ((a == "--mode" || a == "--file-version") && i + 1 < args.size()) {
            rest.push_back(a);
            rest.push_back(args[++i]);
        } else {
            // Any other option, known or unknown, is left for the common parser, which accepts it
            // or reports it.
            rest.push_back(a);
        }
    }
    // Converts the common parser's outcome into an exit status, or -1 when the command should go
    // on.
    return CliParseExitStatus(ParseCliOptions(rest, command, options));
}

}  // namespace

int RunExportCommand(const Args& args)
{
    CliOptions options;
    ExportOptions own;
    // A status of zero or more means usage error or help output; the command returns it without
    // scanning.
    if (int rc = Parse(args, kExport, options, own); rc >= 0)
        return rc;
    ExportRequest request;
    request.outPath = options.positional[1];
    request.force = own.force;
    request.insertRows = own.inserts;
    request.schemaName = own.schema;
    request.dialect = own.dialect == "sqlite" ? SqlDialect::Sqlite : SqlDialect::PostgreSql;
    // An explicit --format wins. Otherwise OUT's name decides: per the help text, .sqlite,
    // .sqlite3 and .db give SQLite, .sql gives a script, and anything else gives CSV.
    request.format = own.format.empty()       ? FormatFromPath(request.outPath)
                     : own.format == "sqlite" ? ExportFormat::Sqlite
                     : own.format == "sql"    ? ExportFormat::SqlScript
                     : own.format == "tsv"    ? ExportFormat::Tsv
                                              : ExportFormat::Csv;
    // A schema name only makes sense when loading into a server, so it is refused for every file
    // format.
    if (!own.schema.empty() && request.format != ExportFormat::PostgresServer)
        return UsageError(kExport.name, "option '--schema' needs a postgresql:// OUT");
    // A file-size limit then makes a write fail (and the save end cleanly) instead of ending
    // the process with a partial temporary file behind.
    ::signal(SIGXFSZ, SIG_IGN);

    // The file must be scanned before anything can be saved. Scan prints its own cause on failure,
    // so only the status is returned here.
    CCliSession session;
    if (!session.Scan(options))
        return 1;
    CProgressLine progress(session.m_ui);
    // Each log line first clears the progress line, so the log text does not run into a half-drawn
    // bar on standard error.
    session.m_ui.m_onLogLine = [&](const std::u16string& line) {
        progress.Clear();
        PrintLine(stderr, line);
    };
    session.m_ui.m_onProgress = [&] { progress.Draw(); };
    CRecoveredDataExport save(session.m_core);
    // Runs the whole save. Progress and log lines come through the callbacks set above while it
    // runs.
    const ExportResult result = save.SaveDatabase(request);
    // Clears the progress line before any closing message, so that message starts on a clean line.
    progress.Clear();
    if (result != ExportResult::Done) {
        // When the save failed without an error text, it was stopped rather than broken, and that
        // is what is reported.
        std::fprintf(stderr, "pagelens-cli: %s\n", save.Error().empty() ? "the save was stopped" : save.Error().c_str());
        return 1;
    }
    return 0;
}

int RunSchemaCommand(const Args& args)
{
    CliOptions options;
    ExportOptions own;
    if (int rc = Parse(args, kSchema, options, own); rc >= 0)
        return rc;
    CCliSession session;
    if (!session.Scan(options))
        return 1;
    // only.tables stays unset when no TABLE names are given, which selects every listed table.
    // Once any name is given, it holds just those names.
    ScanSelection only;
    for (const std::string& name : own.tables) {
        // FindTable has already printed the reason on failure, so exit status 3 is all that is
        // left to return.
        const ScannedTable* table = session.FindTable(name, options);
        if (table == nullptr)
            return 3;
        if (!only.tables)
            only.tables.emplace();
        only.tables->push_back(table->listedName);
    }
    // Passes the core's deleted-rows setting as a flag that is true only when the setting is
    // exactly 1.
    ExportSchema schema = CollectExportSchema(session.Result(), session.m_core.Options().showDeletedRecords == 1, only);
    // The child tables of complex columns and the file columns of OLE columns, as a save makes them.
    const CComplexExport complex(session.m_core, schema);
    // Notes go to standard error, so standard output carries only the DDL.
    for (const std::u16string& note : schema.notes)
        PrintLine(stderr, note);
    CSqlScriptWriter writer(stdout, own.dialect == "sqlite" ? SqlDialect::Sqlite : SqlDialect::PostgreSql, false);
    writer.m_log = [](const std::u16string& line) { PrintLine(stderr, line); };
    // Begin writes the schema and Finish completes the script. A failure in either prints the
    // writer's error and exits with 1.
    if (!writer.Begin(schema) || !writer.Finish()) {
        std::fprintf(stderr, "pagelens-cli: %s\n", writer.Error().c_str());
        return 1;
    }
    return 0;
}
