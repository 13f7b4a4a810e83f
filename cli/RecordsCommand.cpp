// pagelens-cli records: the rows of one table, loaded as a click on its tree item loads them,
// written out as CSV, TSV or JSON while they arrive.

#include <algorithm>
#include <cstdio>

#include "CliSession.h"
#include "DataValue.h"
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
                "  --values V           display (default): the values as the viewer shows them;\n"
                "                       data: the values for further use: numbers in full precision,\n"
                "                       dates as YYYY-MM-DD HH:MM:SS, Yes/No as 1 and 0, binary values\n"
                "                       whole; NULL is an empty field (\"\" is an empty text), and in\n"
                "                       json numbers, true/false and null are typed\n"
                "  --null TEXT          with --values data, csv and tsv: write NULL as TEXT\n"
                "  --binary B           with --values data: binary values as hex (default), base64, or\n"
                "                       omit (the binary and OLE columns are left out)\n"
                "  --no-header          csv and tsv: leave out the heading line\n"
                "  --delimiter C        csv: the character between fields (default ','; '\\t' is a tab)\n"
                "  --hide-deleted       leave out the rows marked as deleted, and the Status column\n") +
        kScanOptionsHelp + kGeneralOptionsHelp + kExitStatusHelp,
    {"FILE", "TABLE"},
    kOptScan | kOptHideDeleted | kOptRecords | kOptDataValues};

// --values data: the rows that the record list would list, each cell read as a data value.
void PrintDataValues(CCliSession& session, TreeItem item, CGridPrinter& printer, const CliOptions& options)
{
    CFrameCore& core = session.m_core;
    const auto tag = session.m_ui.TreeGetTag(item);
    if (!tag || !core.m_pReader || tag->id < 0 || static_cast<uint64_t>(tag->id) > core.m_pReader->m_nPageCount)
        return;
    MdbParent& reader = *core.m_pReader;
    const std::u16string name = session.m_ui.TreeGetText(item);
    core.SendLogLine(u"Please wait while " + name + u" Table is scanning....");
    reader.ParseTableDef(tag->id);
    core.m_nCurrentTablePage = tag->id;
    core.SetupRecordColumns();  // the headings, the status column included, as the list has them

    const int n = core.CurrentColumnCount();
    const size_t tableColumns = static_cast<size_t>(std::clamp(n, 0, CFrameCore::kMaxRecordColumns));
    std::vector<bool> omitted;
    if (options.binary == CliOptions::Binary::Omit)
        for (size_t c = 0; c < tableColumns && c < reader.Columns().size(); ++c)
            omitted.push_back(reader.Columns()[c].TypeCode() == COL_BINARY || reader.Columns()[c].TypeCode() == COL_OLE);
    printer.Begin(session.m_ui.Headings(), tableColumns, omitted);

    size_t rows = 0;
    std::vector<CDataValue> values;
    core.SetRunning(1);
    core.WalkRecordRows(tag->id, [&](RowCells& cells, int32_t page, std::u16string_view status) {
        values.clear();
        bool allBlank = true;
        for (int j = 0; j < n; ++j) {
            CDataValue value = ReadDataValue(reader, j, cells, page);
            allBlank = allBlank && value.blankInGrid;
            if (static_cast<size_t>(j) < tableColumns)
                values.push_back(std::move(value));
        }
        // A row of blank cells takes no line in the record list, and none here.
        if (allBlank)
            return;
        printer.PutValues(values, status);
        ++rows;
    });
    core.SetRunning(0);
    core.SendLogLine(name + u"[" + DecimalText(rows) + u"] records found.");
}

// The display texts of the rows, as a click on the table's tree item loads them into the
// record list (the same log lines, rows and status column), each row's texts made as UTF-8
// straight from its page. False, with nothing done, where the click would not load a table.
bool PrintDisplayRows(CCliSession& session, TreeItem item, CGridPrinter& printer)
{
    CFrameCore& core = session.m_core;
    const auto tag = session.m_ui.TreeGetTag(item);
    if (!core.m_pReader || core.IsBusy() || session.m_ui.TreeGetParent(item) == TREE_ROOT || !tag ||
        tag->kind != NodeTable || tag->id < 0 || static_cast<uint64_t>(tag->id) > core.m_pReader->m_nPageCount)
        return false;
    MdbParent& reader = *core.m_pReader;
    const std::u16string name = session.m_ui.TreeGetText(item);
    core.SetRunning(1);
    core.SendLogLine(u"Please wait while " + name + u" Table is scanning....");
    reader.ParseTableDef(tag->id);
    core.m_nCurrentTablePage = tag->id;
    core.SetupRecordColumns();
    const size_t tableColumns =
        static_cast<size_t>(std::clamp(core.CurrentColumnCount(), 0, CFrameCore::kMaxRecordColumns));
    printer.Begin(session.m_ui.Headings(), tableColumns);

    size_t rows = 0;
    CRowTexts texts(reader);
    std::string status;
    core.WalkRowPlaces(tag->id, [&](const RowPlace& place, int32_t page, std::u16string_view statusText) {
        // A row of blank cells takes no line in the record list, and none here.
        if (!texts.Make(place, page) || texts.AllBlank())
            return;
        status.clear();
        AppendU16AsUtf8(status, statusText);
        printer.PutTexts(texts, status);
        ++rows;
    });
    core.SetRunning(0);
    core.SendLogLine(name + u"[" + DecimalText(rows) + u"] records found.");
    return true;
}

}  // namespace

int RunRecordsCommand(const Args& args)
{
    CliOptions options;
    if (const int status = CliParseExitStatus(ParseCliOptions(args, kRecords, options)); status >= 0)
        return status;
    CCliSession session;
    if (!session.Scan(options))
        return 1;
    const TreeItem item = session.FindNamed(options.positional[1], NodeTable, options);
    if (item == TREE_ROOT)
        return 3;
    session.m_ui.m_onLogLine = [](const std::u16string& line) { std::fprintf(stderr, "%s\n", U16ToUtf8(line).c_str()); };
    CGridPrinter printer(stdout, options);
    if (options.dataValues) {
        PrintDataValues(session, item, printer, options);
    } else if (!PrintDisplayRows(session, item, printer)) {
        session.m_ui.m_pPrinter = &printer;
        session.m_core.SendFrameMessage(WM_TREE_ITEM_CLICKED, 4, static_cast<int64_t>(item));
        printer.Begin(session.m_ui.Headings());
    }
    printer.End();
    return 0;
}
