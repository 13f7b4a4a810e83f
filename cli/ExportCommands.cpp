// pagelens-cli export and schema: one scan run through the frame core, then the save of the
// recovered data or the DDL of the tables.

#include "ExportCommands.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "CliOptions.h"
#include "Ddl.h"
#include "FrameCore.h"
#include "HeadlessUi.h"
#include "RecoveredDataExport.h"
#include "SqlScriptWriter.h"
#include "TextUtil.h"

namespace {

const char* const kExportHelp =
    "Usage: pagelens-cli export FILE OUT [options] [--format sqlite|sql|csv|tsv]\n"
    "                           [--dialect postgresql|sqlite] [--force]\n"
    "Runs one scan of FILE and saves the tables that `tree` lists with the same options: their\n"
    "columns and rows as the record grid has them (with full-precision numbers, exact\n"
    "Currency and Decimal digits, dates as YYYY-MM-DD HH:MM:SS, whole memos and OLE objects),\n"
    "their keys and indexes, the relationships as foreign keys and the saved queries. Unless\n"
    "--hide-deleted, a column pagelens_status marks deleted rows. OUT is written under a\n"
    "temporary name beside it and takes its name only when complete.\n\n"
    "  --format F           sqlite (a new SQLite database), sql (an SQL script), csv or tsv (a\n"
    "                       folder of one file per table and queries.sql); by default from\n"
    "                       OUT's extension: .sqlite, .sqlite3, .db give sqlite, .sql gives\n"
    "                       sql, anything else csv\n"
    "  --dialect D          the script's SQL: postgresql (default, for psql) or sqlite\n"
    "  --force              replace an existing OUT\n";
const char* const kSchemaHelp =
    "Usage: pagelens-cli schema FILE [TABLE...] [options] [--dialect postgresql|sqlite]\n"
    "Runs one scan of FILE and prints the DDL of its export: the CREATE TABLE statements\n"
    "(columns with their types), the primary keys and indexes and the foreign keys, for all\n"
    "tables that `tree` lists or for the TABLE names given.\n\n"
    "  --dialect D          postgresql (default) or sqlite\n";

std::string HelpText(const char* head)
{
    return std::string(head) + kCommonOptionsHelp + "\nExit status: 0 done, 1 failed (the reason is printed), 2 usage error.\n";
}

void PrintLine(FILE* out, const std::u16string& text)
{
    std::fprintf(out, "%s\n", U16ToUtf8(text).c_str());
}

std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The options of export and schema, taken out of the arguments; the rest is left for the
// common option parser.
struct ExportOptions {
    std::string format;  // empty: from OUT's name
    std::string dialect = "postgresql";
    bool force = false;
    std::vector<std::string> extraPositional;  // schema: the TABLE names
};

// Returns false with a usage message on a bad value.
bool TakeExportOptions(const Args& args, bool exportCommand, Args& rest, ExportOptions& options, size_t keepPositional)
{
    size_t positional = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string name = a;
        std::string value;
        bool hasValue = false;
        if (const size_t eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
            hasValue = true;
        }
        auto takeValue = [&]() {
            if (hasValue)
                return true;
            if (i + 1 >= args.size())
                return false;
            value = args[++i];
            return true;
        };
        if (name == "--format" && exportCommand) {
            if (!takeValue()) {
                std::fprintf(stderr, "pagelens-cli: --format needs a value\n");
                return false;
            }
            value = Lower(value);
            if (value != "sqlite" && value != "sql" && value != "csv" && value != "tsv") {
                std::fprintf(stderr, "pagelens-cli: unknown format '%s'\n", value.c_str());
                return false;
            }
            options.format = value;
        } else if (name == "--dialect") {
            if (!takeValue()) {
                std::fprintf(stderr, "pagelens-cli: --dialect needs a value\n");
                return false;
            }
            value = Lower(value);
            if (value != "postgresql" && value != "sqlite") {
                std::fprintf(stderr, "pagelens-cli: unknown dialect '%s'\n", value.c_str());
                return false;
            }
            options.dialect = value;
        } else if (name == "--force" && exportCommand && !hasValue) {
            options.force = true;
        } else if ((a == "--mode" || a == "--file-version") && i + 1 < args.size()) {
            rest.push_back(a);
            rest.push_back(args[++i]);
        } else if (a.size() > 1 && a[0] == '-') {
            rest.push_back(a);
        } else if (positional++ < keepPositional) {
            rest.push_back(a);
        } else {
            options.extraPositional.push_back(a);
        }
    }
    return true;
}

// The in-memory user interface of the save: log lines go to standard error as they come, and
// while standard error is a terminal a progress line shows the table, its rows and a bar.
class CExportUi : public CHeadlessUi {
public:
    CExportUi() : m_bTerminal(::isatty(STDERR_FILENO) == 1) {}
    bool m_bShowProgress = false;

    void LogAppend(const std::u16string& line) override
    {
        CHeadlessUi::LogAppend(line);
        if (!m_bPrintLog)
            return;
        ClearProgress();
        PrintLine(stderr, line);
    }
    void ShowCaption(const std::u16string& text) override
    {
        CHeadlessUi::ShowCaption(text);
        m_strTable = U16ToUtf8(text);
    }
    void ProgressSetRange(int64_t lower, int64_t upper) override
    {
        CHeadlessUi::ProgressSetRange(lower, upper);
        DrawProgress(true);
    }
    void ProgressSetPos(int64_t pos) override
    {
        CHeadlessUi::ProgressSetPos(pos);
        DrawProgress(false);
    }
    void ClearProgress()
    {
        if (m_bDrawn) {
            std::fputs("\r\033[K", stderr);
            m_bDrawn = false;
        }
    }
    bool m_bPrintLog = false;

private:
    void DrawProgress(bool force)
    {
        if (!m_bTerminal || !m_bShowProgress)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (!force && now - m_lastDraw < std::chrono::milliseconds(100))
            return;
        m_lastDraw = now;
        const int64_t span = std::max<int64_t>(m_nProgressUpper - m_nProgressLower, 1);
        const int64_t done = std::clamp<int64_t>(m_nProgressPos - m_nProgressLower, 0, span);
        constexpr int kWidth = 30;
        const int filled = static_cast<int>(done * kWidth / span);
        std::string bar(static_cast<size_t>(filled), '#');
        bar.append(static_cast<size_t>(kWidth - filled), '.');
        std::fprintf(stderr, "\r\033[K%.40s  %lld/%lld rows [%s]", m_strTable.c_str(), static_cast<long long>(done),
                     static_cast<long long>(span), bar.c_str());
        std::fflush(stderr);
        m_bDrawn = true;
    }

    bool m_bTerminal;
    bool m_bDrawn = false;
    std::string m_strTable;
    std::chrono::steady_clock::time_point m_lastDraw{};
};

// One scan run with the given options; false (with the reason printed) when it did not run.
bool RunScan(CExportUi& ui, CFrameCore& core, const CliScanOptions& options)
{
    bool acceptFailed = false;
    ui.m_onMessage = [&](const CHeadlessUi::Message& m) {
        if (m.text == MSG_SCAN_COMPLETED || (acceptFailed && m.text == MSG_SELECT_CORRUPT_FILE))
            return;
        PrintLine(stderr, m.text);
    };
    const std::string& path = options.positional.at(0);
    ui.m_scanOptionsDialog = [&] {
        const auto result =
            core.AcceptScanOptions(path, options.modeIndex, options.versionChoice, options.systemTables, !options.hideDeleted);
        acceptFailed = result != CFrameCore::AcceptResult::Accepted;
        return !acceptFailed;
    };
    core.OnOpen();
    if (acceptFailed)
        return false;
    if (ui.TreeGetChildren(TREE_ROOT).empty()) {
        std::fprintf(stderr, "pagelens-cli: %s: the file could not be opened for reading\n", path.c_str());
        return false;
    }
    return true;
}

int Parse(const Args& args, bool exportCommand, CliScanOptions& scan, ExportOptions& options)
{
    const std::string help = HelpText(exportCommand ? kExportHelp : kSchemaHelp);
    Args rest;
    const size_t positional = exportCommand ? 2 : 1;
    if (!TakeExportOptions(args, exportCommand, rest, options, positional)) {
        std::fprintf(stderr, "\n%s", help.c_str());
        return 2;
    }
    if (exportCommand && !options.extraPositional.empty()) {
        std::fprintf(stderr, "pagelens-cli: too many arguments\n\n%s", help.c_str());
        return 2;
    }
    CliCommandShape shape{help.c_str(), positional, false, false};
    switch (ParseCliOptions(rest, shape, scan)) {
    case CliParse::Help:
        return 0;
    case CliParse::Usage:
        return 2;
    case CliParse::Run:
        break;
    }
    return -1;
}

}  // namespace

int RunExportCommand(const Args& args)
{
    CliScanOptions scan;
    ExportOptions options;
    if (int rc = Parse(args, true, scan, options); rc >= 0)
        return rc;
    ExportRequest request;
    request.outPath = scan.positional[1];
    request.force = options.force;
    request.dialect = options.dialect == "sqlite" ? SqlDialect::Sqlite : SqlDialect::PostgreSql;
    request.format = options.format.empty() ? FormatFromPath(request.outPath)
                     : options.format == "sqlite" ? ExportFormat::Sqlite
                     : options.format == "sql"    ? ExportFormat::SqlScript
                     : options.format == "tsv"    ? ExportFormat::Tsv
                                                  : ExportFormat::Csv;
    // A file-size limit then makes a write fail (and the save end cleanly) instead of ending
    // the process with a partial temporary file behind.
    ::signal(SIGXFSZ, SIG_IGN);

    CExportUi ui;
    CFrameCore core(ui);
    if (!RunScan(ui, core, scan))
        return 1;
    ui.m_bPrintLog = true;
    ui.m_bShowProgress = true;
    CRecoveredDataExport save(core);
    const ExportResult result = save.SaveDatabase(request);
    ui.ClearProgress();
    if (result != ExportResult::Done) {
        std::fprintf(stderr, "pagelens-cli: %s\n", save.Error().empty() ? "the save was stopped" : save.Error().c_str());
        return 1;
    }
    return 0;
}

int RunSchemaCommand(const Args& args)
{
    CliScanOptions scan;
    ExportOptions options;
    if (int rc = Parse(args, false, scan, options); rc >= 0)
        return rc;
    CExportUi ui;
    CFrameCore core(ui);
    if (!RunScan(ui, core, scan))
        return 1;
    std::vector<std::u16string> only;
    for (const std::string& name : options.extraPositional)
        only.push_back(Utf8ToU16(name));
    const ExportSchema schema = CollectExportSchema(core, only);
    if (only.size() != schema.tables.size()) {
        for (const std::u16string& name : only) {
            bool found = false;
            for (const ExportTable& table : schema.tables)
                found = found || table.name == name;
            if (!found)
                std::fprintf(stderr, "pagelens-cli: no table '%s' in the tree\n", U16ToUtf8(name).c_str());
        }
        return 1;
    }
    for (const std::u16string& note : schema.notes)
        PrintLine(stderr, note);
    CSqlScriptWriter writer(stdout, options.dialect == "sqlite" ? SqlDialect::Sqlite : SqlDialect::PostgreSql, false);
    writer.m_log = [](const std::u16string& line) { PrintLine(stderr, line); };
    if (!writer.Begin(schema) || !writer.Finish()) {
        std::fprintf(stderr, "pagelens-cli: %s\n", writer.Error().c_str());
        return 1;
    }
    return 0;
}
