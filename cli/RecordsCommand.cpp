// pagelens-cli records: the rows of one table, loaded as the record list loads them, written
// out as CSV, TSV or JSON while they arrive.

#include <algorithm>
#include <cstdio>
#include <optional>

#include "catalog/ComplexCellValues.h"
#include "cli/CliSession.h"
#include "export/RowValues.h"
#include "cli/GridPrinter.h"
#include "reader/TextUtil.h"

namespace {

// The help text, the two positionals FILE and TABLE (options.positional[0] and [1]), and the
// option groups that ParseCliOptions accepts for this command.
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
                "                       json numbers, true/false and null are typed; an attachment\n"
                "                       column lists its files (json: name, type, size), a multi-\n"
                "                       value column its values, a version history its versions\n"
                "                       (json: date, text); csv and tsv join them with \"; \"\n"
                "  --null TEXT          with --values data, csv and tsv: write NULL as TEXT\n"
                "  --binary B           with --values data: binary values as hex (default), base64, or\n"
                "                       omit (the binary and OLE columns are left out)\n"
                "  --ole O              with --values data: OLE objects as bytes (default: as --binary\n"
                "                       writes them) or file: the name and size of the file that the\n"
                "                       object holds, \"NAME (1,234 bytes)\" (json: {\"name\", \"size\"});\n"
                "                       a package keeps its file name, other objects are named after\n"
                "                       their content (picture.bmp, document.doc, file.pdf, data.bin)\n"
                "  --no-header          csv and tsv: leave out the heading line\n"
                "  --delimiter C        csv: the character between fields (default ','; '\\t' is a tab)\n"
                "  --hide-deleted       leave out the rows marked as deleted, and the Status column\n") +
        kScanOptionsHelp + kGeneralOptionsHelp + kExitStatusHelp,
    {"FILE", "TABLE"},
    kOptScan | kOptHideDeleted | kOptRecords | kOptDataValues};

// --values data: the rows that the record list would list, each cell read as a data value.
int64_t PrintDataValues(CFrameCore& core, const ScannedTable& table, CGridPrinter& printer, const CliOptions& options)
{
    MdbParent& reader = *core.Reader();
    // The entries of the complex columns, read from their flat tables before the rows, whose
    // cells hold only the keys of the entries.
    const std::vector<ComplexCells> complexCells = ReadTableComplexCells(core, table.page);
    // complexOf points each table column at the complex entries whose link names that column. A
    // column with no such link stays null and is written from its plain value. If two links name
    // the same column, the later one in complexCells wins.
    std::vector<const ComplexCells*> complexOf(table.columns.size(), nullptr);
    for (const ComplexCells& cells : complexCells)
        for (size_t c = 0; c < table.columns.size(); ++c)
            if (table.columns[c].name == cells.link->column)
                complexOf[c] = &cells;
    std::vector<CGridPrinter::ComplexField> complexFields;
    CFrameCore::TableLoad load;
    load.page = table.page;
    // Deleted rows are loaded only when the core's option is exactly 1.
    load.includeDeleted = core.Options().showDeletedRecords == 1;
    load.name = table.listedName;
    int columnCount = 0;
    size_t tableColumns = 0;
    // Runs once, when the column layout is known. It keeps the counts that the cells callback
    // needs and then starts the printer. The OLE-file mask has one entry per column type.
    load.begin = [&](const CFrameCore::TableColumns& columns) {
        columnCount = columns.columnCount;
        tableColumns = static_cast<size_t>(columns.tableColumns);
        std::vector<bool> omitted;
        std::vector<bool> oleFiles;
        for (const uint8_t type : columns.types) {
            oleFiles.push_back(options.oleFiles && type == COL_OLE);
            // omitted is filled only under --binary omit; otherwise it stays empty and no column
            // is left out. For example, the types text, binary, OLE give {false, true, true}, or
            // {false, true, false} with --ole file, which instead writes the OLE column as a file
            // name and size.
            if (options.binary == CliOptions::Binary::Omit)
                omitted.push_back(type == COL_BINARY || (type == COL_OLE && !options.oleFiles));
        }
        // The OLE-file mask must be set before Begin, since the headings and later rows are
        // written against it.
        printer.SetOleFileColumns(std::move(oleFiles));
        printer.Begin(columns.headings, tableColumns, omitted);
        return true;
    };
    std::vector<DataValue> values;
    load.cells = [&](RowCells& cells, int32_t page, int, RowStatus status) {
        // A complex cell's key is read before the row's values release the cells.
        complexFields.assign(complexOf.size(), {});
        // The loop stops at the shorter of the column map and the row's cells.
        for (size_t c = 0; c < complexOf.size() && c < cells.size(); ++c)
            if (complexOf[c] != nullptr)
                if (const std::optional<int32_t> key = ComplexCellKey(cells[c]))
                    complexFields[c] = {complexOf[c]->link->kind, &complexOf[c]->Entries(*key)};
        // values holds one entry per table column, with the status column excluded. If reading the
        // row fails, it is Skipped and no line is written for it.
        values.resize(tableColumns);
        if (!ReadRowValues(reader, cells, page, columnCount, values, tableColumns))
            return CFrameCore::RowVerdict::Skipped;
        printer.PutValues(values, RowStatusText(status), complexFields);
        return CFrameCore::RowVerdict::Listed;
    };
    // The result is the number of listed rows, or a negative number when the load did not
    // complete.
    return core.LoadTable(load);
}

// The display texts of the rows, as the record list takes them (the same rows and status
// column), each row's texts made as UTF-8 straight from its page.
int64_t PrintDisplayRows(CFrameCore& core, const ScannedTable& table, CGridPrinter& printer)
{
    MdbParent& reader = *core.Reader();
    CFrameCore::TableLoad load;
    load.page = table.page;
    load.includeDeleted = core.Options().showDeletedRecords == 1;
    load.name = table.listedName;
    // CRowTexts is built from the reader only once begin has run. The place callback dereferences
    // it, so it relies on begin coming first.
    std::optional<CRowTexts> texts;
    load.begin = [&](const CFrameCore::TableColumns& columns) {
        printer.Begin(columns.headings, static_cast<size_t>(columns.tableColumns));
        texts.emplace(reader);
        return true;
    };
    std::string status;
    // status is a reused buffer that is cleared for each row, so it keeps its capacity across
    // rows.
    load.place = [&](const RowPlace& place, int32_t page, int, RowStatus rowStatus) {
        // A row of blank cells takes no line in the record list, and none here.
        if (!texts->Make(place, page) || texts->AllBlank())
            return CFrameCore::RowVerdict::Skipped;
        status.clear();
        AppendU16AsUtf8(status, RowStatusText(rowStatus));
        // The row's cells come from texts, and the status column gets the UTF-8 status text.
        printer.PutTexts(*texts, status);
        return CFrameCore::RowVerdict::Listed;
    };
    return core.LoadTable(load);
}

}  // namespace

// Exit status: a parse result of 0 or more is returned as is; a failed scan gives 1 and an unknown
// table gives 3. Otherwise the result is 0, even when the load fails.
int RunRecordsCommand(const Args& args)
{
    CliOptions options;
    if (const int status = CliParseExitStatus(ParseCliOptions(args, kRecords, options)); status >= 0)
        return status;
    CCliSession session;
    if (!session.Scan(options))
        return 1;
    const ScannedTable* table = session.FindTable(options.positional[1], options);
    if (table == nullptr)
        return 3;
    // Log lines go to standard error, so standard output carries only the table.
    session.m_ui.m_onLogLine = [](const std::u16string& line) { std::fprintf(stderr, "%s\n", U16ToUtf8(line).c_str()); };
    CFrameCore& core = session.m_core;
    CGridPrinter printer(stdout, options);
    core.LogTableLoadStart(table->listedName);
    // The running flag is set for the duration of the load and cleared right after it.
    core.SetRunning(1);
    // --values data reads typed values and complex entries; otherwise the display texts that the
    // record list shows are written.
    const int64_t rows = options.dataValues ? PrintDataValues(core, *table, printer, options)
                                            : PrintDisplayRows(core, *table, printer);
    core.SetRunning(0);
    // When the load fails, begin may never have run. Begin({}) then writes empty headings, or does
    // nothing if headings were already written, so that End always follows a Begin.
    if (rows >= 0)
        core.LogRecordsFound(table->listedName, static_cast<uint64_t>(rows));
    else
        printer.Begin({});
    printer.End();
    return 0;
}
