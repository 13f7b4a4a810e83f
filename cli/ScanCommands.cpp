// pagelens-cli scan, tree, records and sql: one scan run through the frame core on the
// in-memory user interface, then what the tree, the record list or the query text box hold.

#include "ScanCommands.h"

#include <cstdio>

#include "CliOptions.h"
#include "FrameCore.h"
#include "HeadlessUi.h"
#include "TextUtil.h"

namespace {

const char* const kScanHelp =
    "Usage: pagelens-cli scan FILE [options] [--save-log OUT.txt]\n"
    "Runs one scan of FILE as the viewer's Open command does and prints the log lines, an\n"
    "empty line and then the tree (one item per line, two blanks of indent per level).\n\n"
    "  --save-log OUT.txt   also save the log file (UTF-16LE, the viewer's log format)\n";
const char* const kTreeHelp =
    "Usage: pagelens-cli tree FILE [options]\n"
    "Runs one scan of FILE and prints the tree top to bottom, one item per line, two blanks\n"
    "of indent per level.\n\n";
const char* const kRecordsHelp =
    "Usage: pagelens-cli records FILE ITEM [options] [--format csv|tsv|json]\n"
    "Runs one scan of FILE, loads the table whose tree item reads ITEM as a click on it does,\n"
    "and prints the record grid: the column headings, then one line per grid line. The log\n"
    "lines of the load go to standard error.\n\n"
    "  --format F           csv (default: RFC 4180, every field double-quoted), tsv (tab,\n"
    "                       CR, LF and backslash written as \\t, \\r, \\n, \\\\) or json (an\n"
    "                       array of objects keyed by heading); UTF-8, LF line ends\n";
const char* const kSqlHelp =
    "Usage: pagelens-cli sql FILE QUERY [options]\n"
    "Runs one scan of FILE and prints the SQL text rebuilt for the saved query whose tree\n"
    "item reads QUERY, as the query text box shows it, followed by a line feed.\n\n";

std::string HelpText(const char* head)
{
    return std::string(head) + kCommonOptionsHelp +
           "\nExit status: 0 done, 1 the run could not start, 2 usage error, 3 item not in the tree.\n";
}

void PrintLine(FILE* out, const std::u16string& text)
{
    std::fprintf(out, "%s\n", U16ToUtf8(text).c_str());
}

void PutCsvField(CUtf8Writer& out, std::u16string_view text)
{
    out.PutChar('"');
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'"') {
            out.Put(text.substr(start, i + 1 - start));
            out.PutChar('"');
            start = i + 1;
        }
    }
    out.Put(text.substr(start));
    out.PutChar('"');
}

void PutTsvField(CUtf8Writer& out, std::u16string_view text)
{
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const char* escape = c == u'\t' ? "\\t" : c == u'\n' ? "\\n" : c == u'\r' ? "\\r" : c == u'\\' ? "\\\\" : nullptr;
        if (escape != nullptr) {
            out.Put(text.substr(start, i - start));
            out.PutAscii(escape);
            start = i + 1;
        }
    }
    out.Put(text.substr(start));
}

void PutJsonString(CUtf8Writer& out, std::u16string_view text)
{
    out.PutChar('"');
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c != u'"' && c != u'\\' && c >= 0x20)
            continue;
        out.Put(text.substr(start, i - start));
        start = i + 1;
        switch (c) {
        case u'"': out.PutAscii("\\\""); break;
        case u'\\': out.PutAscii("\\\\"); break;
        case u'\n': out.PutAscii("\\n"); break;
        case u'\r': out.PutAscii("\\r"); break;
        case u'\t': out.PutAscii("\\t"); break;
        default: {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\u%04X", static_cast<unsigned>(c));
            out.PutAscii(hex);
        }
        }
    }
    out.Put(text.substr(start));
    out.PutChar('"');
}

// Writes the record grid: the headings, then lines block by block as they come.
class CGridPrinter {
public:
    CGridPrinter(FILE* out, const std::string& format)
        : m_out(out), m_format(format == "json" ? Format::Json : format == "tsv" ? Format::Tsv : Format::Csv)
    {
    }

    void Begin(const std::vector<CHeadlessUi::Column>& columns)
    {
        if (m_bBegun)
            return;
        m_bBegun = true;
        for (const auto& c : columns)
            m_headings.push_back(c.heading);
        if (m_format == Format::Json) {
            m_out.PutChar('[');
            return;
        }
        for (size_t c = 0; c < m_headings.size(); ++c) {
            if (c > 0)
                m_out.PutChar(Separator());
            Field(m_headings[c]);
        }
        m_out.PutChar('\n');
    }

    void Put(const CRecordLines& block)
    {
        const int count = static_cast<int>(m_headings.size());
        for (size_t l = 0; l < block.LineCount(); ++l) {
            if (m_format == Format::Json) {
                m_out.PutAscii(m_nLines == 0 ? "\n  {" : ",\n  {");
                for (int c = 0; c < count; ++c) {
                    if (c > 0)
                        m_out.PutAscii(", ");
                    PutJsonString(m_out, m_headings[static_cast<size_t>(c)]);
                    m_out.PutAscii(": ");
                    PutJsonString(m_out, block.Cell(l, c));
                }
                m_out.PutChar('}');
            } else {
                for (int c = 0; c < count; ++c) {
                    if (c > 0)
                        m_out.PutChar(Separator());
                    Field(block.Cell(l, c));
                }
                m_out.PutChar('\n');
            }
            ++m_nLines;
        }
    }

    void End()
    {
        if (m_format == Format::Json)
            m_out.PutAscii(m_nLines == 0 ? "]\n" : "\n]\n");
        m_out.Flush();
    }

private:
    char Separator() const { return m_format == Format::Tsv ? '\t' : ','; }
    void Field(std::u16string_view text)
    {
        if (m_format == Format::Tsv)
            PutTsvField(m_out, text);
        else
            PutCsvField(m_out, text);
    }

    enum class Format { Csv, Tsv, Json };
    CUtf8Writer m_out;
    Format m_format;
    std::vector<std::u16string> m_headings;
    bool m_bBegun = false;
    size_t m_nLines = 0;
};

// The in-memory user interface of the command line. While a printer is attached, lines
// handed to the record list are written out at once and only counted, so a table of a
// million lines is never held whole.
class CCliUi : public CHeadlessUi {
public:
    CGridPrinter* m_pPrinter = nullptr;

    void RecordAppendLines(CRecordLines&& lines) override
    {
        if (m_pPrinter == nullptr) {
            CHeadlessUi::RecordAppendLines(std::move(lines));
            return;
        }
        m_pPrinter->Begin(Columns());
        m_pPrinter->Put(lines);
        m_nPrinted += lines.LineCount();
        lines.Clear();
    }
    void RecordDeleteAllLines() override
    {
        CHeadlessUi::RecordDeleteAllLines();
        m_nPrinted = 0;
    }
    size_t RecordLineCount() override { return CHeadlessUi::RecordLineCount() + m_nPrinted; }

private:
    size_t m_nPrinted = 0;
};

// One scan run on the in-memory user interface.
class CCliSession {
public:
    CCliSession() : m_core(m_ui)
    {
        m_ui.m_onMessage = [this](const CHeadlessUi::Message& m) {
            // Confirmations are not news on a terminal; the dialog's cancel message only
            // repeats why the dialog failed.
            if (m.text == MSG_SCAN_COMPLETED || m.text == MSG_LOG_SAVED)
                return;
            if (m_bAcceptFailed && m.text == MSG_SELECT_CORRUPT_FILE)
                return;
            PrintLine(stderr, m.text);
        };
    }

    // True when the run took place.
    bool Scan(const CliScanOptions& options)
    {
        const std::string& path = options.positional.at(0);
        m_ui.m_scanOptionsDialog = [&] {
            const auto result = m_core.AcceptScanOptions(path, options.modeIndex, options.versionChoice,
                                                         options.systemTables, !options.hideDeleted);
            m_bAcceptFailed = result != CFrameCore::AcceptResult::Accepted;
            return !m_bAcceptFailed;
        };
        m_core.OnOpen();
        if (m_bAcceptFailed)
            return false;
        if (m_ui.TreeGetChildren(TREE_ROOT).empty()) {
            std::fprintf(stderr, "pagelens-cli: the file could not be opened for reading\n");
            return false;
        }
        if (!m_core.m_strVersionWarning.empty())
            std::fprintf(stderr, "pagelens-cli: %s\n", U16ToUtf8(m_core.m_strVersionWarning).c_str());
        // A run that found no table because the catalog is unreadable is a dead end here.
        for (const auto& message : m_ui.m_messages) {
            if (message.text == MSG_CATALOG_UNREADABLE) {
                std::fprintf(stderr, "pagelens-cli: %s\n", U16ToUtf8(message.text).c_str());
                return false;
            }
        }
        return true;
    }

    // The first item from the top whose text is `text` and whose tag is of `kind`.
    TreeItem FindTagged(const std::u16string& text, uint8_t kind)
    {
        return Find(TREE_ROOT, text, kind);
    }

    CCliUi m_ui;
    CFrameCore m_core;

private:
    TreeItem Find(TreeItem parent, const std::u16string& text, uint8_t kind)
    {
        for (TreeItem item : m_ui.TreeGetChildren(parent)) {
            if (m_ui.TreeGetText(item) == text) {
                const auto tag = m_ui.TreeGetTag(item);
                if (tag && tag->kind == kind)
                    return item;
            }
            if (TreeItem found = Find(item, text, kind); found != TREE_ROOT)
                return found;
        }
        return TREE_ROOT;
    }

    bool m_bAcceptFailed = false;
};

int Prepare(const Args& args, const std::string& help, size_t positional, bool saveLog, bool format,
            CliScanOptions& options)
{
    CliCommandShape command{help.c_str(), positional, saveLog, format};
    switch (ParseCliOptions(args, command, options)) {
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

int RunScanCommand(const Args& args)
{
    CliScanOptions options;
    if (int rc = Prepare(args, HelpText(kScanHelp), 1, true, false, options); rc >= 0)
        return rc;
    CCliSession session;
    if (!session.Scan(options))
        return 1;
    {
        CUtf8Writer out(stdout);
        for (const std::u16string& line : session.m_ui.LogLines()) {
            out.Put(line);
            out.PutChar('\n');
        }
        out.PutChar('\n');
        out.Put(DumpTree(session.m_ui));
    }
    if (!options.saveLog.empty()) {
        session.m_ui.m_strSaveLogPath = options.saveLog;
        session.m_core.OnSaveLog();
        if (session.m_ui.m_messages.empty() || session.m_ui.m_messages.back().text != MSG_LOG_SAVED)
            return 1;
    }
    return 0;
}

int RunTreeCommand(const Args& args)
{
    CliScanOptions options;
    if (int rc = Prepare(args, HelpText(kTreeHelp), 1, false, false, options); rc >= 0)
        return rc;
    CCliSession session;
    if (!session.Scan(options))
        return 1;
    CUtf8Writer out(stdout);
    out.Put(DumpTree(session.m_ui));
    return 0;
}

int RunRecordsCommand(const Args& args)
{
    CliScanOptions options;
    if (int rc = Prepare(args, HelpText(kRecordsHelp), 2, false, true, options); rc >= 0)
        return rc;
    CCliSession session;
    if (!session.Scan(options))
        return 1;
    const std::string& name = options.positional[1];
    const TreeItem item = session.FindTagged(Utf8ToU16(name), NodeTable);
    if (item == TREE_ROOT) {
        std::fprintf(stderr, "pagelens-cli: no table item '%s' in the tree\n", name.c_str());
        return 3;
    }
    session.m_ui.m_onLogLine = [](const std::u16string& line) { PrintLine(stderr, line); };
    CGridPrinter printer(stdout, options.format);
    session.m_ui.m_pPrinter = &printer;
    session.m_core.SendFrameMessage(WM_TREE_ITEM_CLICKED, 4, static_cast<int64_t>(item));
    printer.Begin(session.m_ui.Columns());
    printer.End();
    return 0;
}

int RunSqlCommand(const Args& args)
{
    CliScanOptions options;
    if (int rc = Prepare(args, HelpText(kSqlHelp), 2, false, false, options); rc >= 0)
        return rc;
    CCliSession session;
    if (!session.Scan(options))
        return 1;
    const std::string& name = options.positional[1];
    const TreeItem item = session.FindTagged(Utf8ToU16(name), NodeQuery);
    if (item == TREE_ROOT) {
        std::fprintf(stderr, "pagelens-cli: no query item '%s' in the tree\n", name.c_str());
        return 3;
    }
    session.m_core.SendFrameMessage(WM_TREE_ITEM_CLICKED, 4, static_cast<int64_t>(item));
    CUtf8Writer out(stdout);
    out.Put(session.m_ui.m_strQueryText);
    out.PutChar('\n');
    return 0;
}
