// pagelens-cli records: the rows of one table, loaded as a click on its tree item loads them,
// written out as CSV, TSV or JSON while they arrive.

#include <cstdio>

#include "CliSession.h"
#include "GridPrinter.h"
#include "TextUtil.h"

namespace {

const CliCommand kRecords{
    "records",
    std::string("Usage: pagelens-cli records FILE TABLE [options]\n"
                "Prints the rows of the table TABLE of FILE: a heading line with the column names,\n"
                "then one line per row, in UTF-8 with LF line ends. TABLE is a name that\n"
                "'pagelens-cli tables FILE' prints; a name that differs only in case finds it too.\n"
                "The progress lines of the load go to standard error.\n"
                "\n"
                "Rows marked as deleted are included, with \"Deleted Record\" in a last column named\n"
                "\"Status\". A row whose values are all empty or False is left out, as in the viewer.\n"
                "\nOptions:\n"
                "  --format F           csv (default: RFC 4180, every field in double quotes), tsv\n"
                "                       (a tab between fields; tab, CR, LF and backslash in a value\n"
                "                       written as \\t, \\r, \\n, \\\\) or json (an array with one object\n"
                "                       per row, keyed by column name; a name that repeats gets\n"
                "                       \" (2)\", \" (3)\" ... so no column hides another)\n"
                "  --no-header          csv and tsv: leave out the heading line\n"
                "  --delimiter C        csv: the character between fields (default ','; '\\t' is a tab)\n"
                "  --hide-deleted       leave out the rows marked as deleted, and the Status column\n") +
        kScanOptionsHelp + kGeneralOptionsHelp + kExitStatusHelp,
    {"FILE", "TABLE"},
    kOptScan | kOptHideDeleted | kOptRecords};

}  // namespace

int RunRecordsCommand(const Args& args)
{
    CliOptions options;
    switch (ParseCliOptions(args, kRecords, options)) {
    case CliParse::Done:
        return 0;
    case CliParse::Usage:
        return 2;
    case CliParse::Run:
        break;
    }
    CCliSession session;
    if (!session.Scan(options))
        return 1;
    const TreeItem item = session.FindNamed(options.positional[1], NodeTable, options);
    if (item == TREE_ROOT)
        return 3;
    session.m_ui.m_onLogLine = [](const std::u16string& line) { std::fprintf(stderr, "%s\n", U16ToUtf8(line).c_str()); };
    CGridPrinter printer(stdout, options);
    session.m_ui.m_pPrinter = &printer;
    session.m_core.SendFrameMessage(WM_TREE_ITEM_CLICKED, 4, static_cast<int64_t>(item));
    printer.Begin(session.m_ui.Headings());
    printer.End();
    return 0;
}
