// Saving recovered data into a new SQLite database, read back through libsqlite3: every user
// table of the bundled files against the independent grids in expected/, deleted-row status,
// whole OLE objects, keys, views, and names and texts that try to break out of their quotes.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/support/CsvText.h"
#include "reader/DataValue.h"
#include "export/RecoveredDataExport.h"
#include "export/RowPipe.h"
#include "tests/support/ScanSession.h"
#include "export/SqlScriptWriter.h"
#include "tests/support/SqliteQuery.h"
#include "export/SqliteWriter.h"
#include "tests/support/TableImages.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestData.h"
#include "reader/TextUtil.h"

namespace fs = std::filesystem;

namespace {

using Row = SqlRow;
using Grid = SqlRows;

Grid ReadCsv(const std::string& path) { return ParseCsvText(ReadFileText(path)); }

const ScanSessionOptions kHideDeleted{0, 0, false, false};
const ScanSessionOptions kShowDeleted{0, 0, false, true};
const ScanSessionOptions kHideDeletedWithSystemTables{0, 0, true, false};

// "MM/DD/YYYY", "HH:MM:SS" or "MM/DD/YYYY HH:MM:SS" of the grid as the ISO text of the save.
std::string GridDateAsIso(const std::string& shown)
{
    if (shown.size() == 8 && shown[2] == ':')
        return "1899-12-30 " + shown;
    if ((shown.size() == 10 || shown.size() == 19) && shown[2] == '/' && shown[5] == '/')
        return shown.substr(6, 4) + "-" + shown.substr(0, 2) + "-" + shown.substr(3, 2) + " " +
               (shown.size() == 19 ? shown.substr(11) : "00:00:00");
    return {};
}

// Whether a text is a plain decimal number ("-12.3400"): the grid's Currency and Decimal.
bool IsDecimalText(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("-.0123456789") == std::string::npos &&
           text.find_first_of("0123456789") != std::string::npos;
}

// Whether a saved value is the value that the grid shows as `shown` (the display rules: null
// as " " or empty, Boolean True/False, six decimals, Currency and Decimal digits saved as
// numbers, "0x" and hexadecimal digits, "OLE").
bool SameValue(const std::string& saved, const std::string& shown)
{
    if (shown == "??")
        return true;
    const char kind = saved[0];
    const std::string v = saved.substr(1);
    if ((kind == 'I' || kind == 'R') && IsDecimalText(shown) && std::stod(v) == std::stod(shown))
        return true;
    switch (kind) {
    case 'N': return shown == " " || shown.empty() || shown == "OLE";
    case 'I': return shown == v || (shown == "True" && v == "1") || (shown == "False" && v == "0");
    case 'R': {
        char six[400];
        std::snprintf(six, sizeof six, "%f", std::stod(v));
        return shown == six;
    }
    case 'B': return shown == "0x" + v || shown == "OLE";
    default: return shown == v || (!GridDateAsIso(shown).empty() && GridDateAsIso(shown) == v);
    }
}

TEST(ExportSqlite, EveryBundledTableMatchesTheIndependentGrid)
{
    const std::string expectedDir = TestDataPath("expected");
    std::ifstream index(expectedDir + "/index.tsv");
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> tablesByFile;
    std::string line;
    std::getline(index, line);
    while (std::getline(index, line)) {
        std::istringstream fields(line);
        std::string file, table, csv;
        std::getline(fields, file, '\t');
        std::getline(fields, table, '\t');
        std::getline(fields, csv);
        tablesByFile[fs::path(file).filename().string()].emplace_back(table, expectedDir + "/" + csv);
    }
    const CTempFolder folder("pagelens-export");
    size_t compared = 0;
    for (const auto& [file, tables] : tablesByFile) {
        SCOPED_TRACE(file);
        if (!fs::exists(TestDataPath(file)))
            continue;
        const std::string out = folder / (file + ".sqlite");
        {
            // The expected grids hide deleted rows: so does this save, without a status column.
            // They hold the flat tables of complex columns too, which are saved as tables of
            // their own with the system tables.
            CScanSession scan(TestDataPath(file), kHideDeletedWithSystemTables);
            ASSERT_EQ(scan.Save(out), ExportResult::Done) << scan.error;
        }
        CSqliteFile db(out);
        for (const auto& [table, csv] : tables) {
            SCOPED_TRACE(table);
            const Grid expected = ReadCsv(csv);
            ASSERT_FALSE(expected.empty());
            // The grid's columns in its order, named as its headings; after them only the
            // columns a save adds: an OLE column's unwrapped file, the row's line.
            std::vector<std::string> columns = db.Columns(table);
            ASSERT_GE(columns.size(), expected[0].size());
            for (size_t c = expected[0].size(); c < columns.size(); ++c) {
                const std::string& added = columns[c];
                EXPECT_TRUE(added == "pagelens_row" ||
                            (added.size() > 7 && added.compare(added.size() - 7, 7, " (file)") == 0))
                    << added;
            }
            columns.resize(expected[0].size());
            EXPECT_EQ(columns, expected[0]) << "columns in the grid's order, named as its headings";
            std::string list;
            for (const std::string& column : columns)
                list += (list.empty() ? "" : ", ") + CSqliteFile::Name(column);
            const Grid saved = db.Query("SELECT " + list + " FROM " + CSqliteFile::Name(table) + " ORDER BY rowid");
            // A complex column, which the grid shows as "Attachement", holds its entries' text
            // (compared in test_export_complex).
            std::vector<bool> complex(columns.size(), expected.size() > 1);
            for (size_t r = 1; r < expected.size(); ++r)
                for (size_t c = 0; c < complex.size() && c < expected[r].size(); ++c)
                    complex[c] = complex[c] && expected[r][c] == "Attachement";
            ASSERT_EQ(saved.size(), expected.size() - 1) << "row count";
            // Rows that moved to another page may come in another order: each expected row
            // takes the first saved row that has its values.
            std::vector<bool> used(saved.size());
            for (size_t r = 1; r < expected.size(); ++r) {
                bool found = false;
                for (size_t s = 0; s < saved.size() && !found; ++s) {
                    if (used[s] || saved[s].size() != expected[r].size())
                        continue;
                    bool same = true;
                    for (size_t c = 0; c < saved[s].size() && same; ++c)
                        same = complex[c] || SameValue(saved[s][c], expected[r][c]);
                    if (same)
                        used[s] = found = true;
                }
                EXPECT_TRUE(found) << "expected row " << r << " not saved";
            }
            ++compared;
        }
    }
    EXPECT_GT(compared, 30u);
}

TEST(ExportSqlite, DeletedRowsCarryTheirStatus)
{
    // delTestV2000 "Table": the independent grid lists the live rows. The copy marks the
    // last of them (slot 2 of page 31) deleted; deleted rows are saved as well, marked, in a
    // table of their own, when deleted records are shown.
    const Grid expected = ReadCsv(TestDataPath("expected") + "/jackcess-V2000/delTestV2000/Table.csv");
    const CTempFolder folder("pagelens-export");
    const std::string out = folder / "del.sqlite";
    {
        CScanSession scan(CopyWithRowsDeleted("delTestV2000.mdb", 31, {2}), kShowDeleted);
        ASSERT_EQ(scan.Save(out), ExportResult::Done) << scan.error;
    }
    CSqliteFile db(out);
    EXPECT_EQ(db.Columns("Table").back(), "b");
    EXPECT_EQ(db.Columns("Table (deleted rows)").back(), "pagelens_status");
    const Grid live = db.Query("SELECT count(*) FROM \"Table\"");
    const Grid deleted = db.Query("SELECT count(*) FROM \"Table (deleted rows)\" WHERE pagelens_status = 'Deleted Record'");
    const Grid other = db.Query("SELECT count(*) FROM \"Table (deleted rows)\" WHERE pagelens_status IS NULL OR "
                                "pagelens_status NOT IN ('Deleted Record', 'Orphaned Record')");
    EXPECT_EQ(live[0][0], "I" + std::to_string(expected.size() - 2));
    EXPECT_EQ(deleted[0][0], "I1");
    EXPECT_EQ(other[0][0], "I0");
}

TEST(ExportSqlite, WholeOleObjectAndTypes)
{
    const CTempFolder folder("pagelens-export");
    const std::string out = folder / "test2.sqlite";
    {
        CScanSession scan(TestDataPath("test2V2000.mdb"), kHideDeleted);
        ASSERT_EQ(scan.Save(out), ExportResult::Done) << scan.error;
    }
    CSqliteFile db(out);
    // The stored reference states 22970 bytes (see the data-value test for the pages).
    const Grid ole = db.Query("SELECT length(RESERVED_BINARY_DATA), typeof(RESERVED_BINARY_DATA) FROM MSP_PROJECTS "
                              "WHERE RESERVED_BINARY_DATA IS NOT NULL");
    ASSERT_EQ(ole.size(), 1u);
    EXPECT_EQ(ole[0][0], "I22970");
    EXPECT_EQ(ole[0][1], "Tblob");
}

TEST(ExportSqlite, ExactCurrencyAndDecimalDigits)
{
    // fixedNumericTestV2000: Decimal columns whose grid texts (exact digit arithmetic, checked
    // against the independent grid above) are saved as numbers when a number keeps every
    // digit, else as text, digit for digit.
    const Grid expected = ReadCsv(TestDataPath("expected") + "/jackcess-V2000/fixedNumericTestV2000/test.csv");
    const CTempFolder folder("pagelens-export");
    const std::string out = folder / "numeric.sqlite";
    {
        CScanSession scan(TestDataPath("fixedNumericTestV2000.mdb"), kHideDeleted);
        ASSERT_EQ(scan.Save(out), ExportResult::Done) << scan.error;
    }
    CSqliteFile db(out);
    const Grid saved = db.Query("SELECT * FROM test ORDER BY rowid");
    ASSERT_EQ(saved.size() + 1, expected.size());
    const Grid types = db.Query("SELECT type FROM pragma_table_info('test') ORDER BY cid");
    size_t decimals = 0;
    size_t texts = 0;
    for (size_t r = 0; r < saved.size(); ++r)
        for (size_t c = 0; c < saved[r].size() && c < types.size(); ++c) {
            const std::string& shown = expected[r + 1][c];
            if (types[c][0] == "TTEXT" || shown.empty() || shown.find_first_not_of("-.0123456789") != std::string::npos)
                continue;
            const std::string& value = saved[r][c];
            if (value[0] == 'T') {
                // Text only for more than 15 significant digits, and then exact.
                EXPECT_EQ(value.substr(1), shown);
                std::string digits = shown;
                std::erase_if(digits, [](char d) { return d == '-' || d == '.'; });
                digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
                digits.erase(digits.find_last_not_of('0') + 1);
                EXPECT_GT(digits.size(), 15u) << shown;
                ++texts;
            } else {
                ASSERT_TRUE(value[0] == 'I' || value[0] == 'R') << value;
                EXPECT_EQ(std::stod(value.substr(1)), std::stod(shown)) << shown;
            }
            ++decimals;
        }
    EXPECT_GT(decimals, 0u);
    // Every Decimal column is NUMERIC, or, when it holds such a text, declared without a type.
    for (const Row& column : types)
        EXPECT_TRUE(column[0] == "TTEXT" || column[0] == "TNUMERIC" || (column[0] == "T" && texts > 0)) << column[0];
}

// A schema made by hand, for the names and texts that no bundled file holds.
ExportSchema HostileSchema()
{
    ExportSchema schema;
    ExportTable a;
    a.name = u"a\"; DROP TABLE b; --";
    a.columns = {ExportColumn{u"[x]", COL_TEXT, 50}, ExportColumn{u"it's", COL_LONG}};
    a.indexes = {ExportIndex{u"a\"; DROP TABLE b; --_PrimaryKey", {1}, true, true}};
    ExportTable b;
    b.name = u"b";
    b.columns = {ExportColumn{u"v", COL_TEXT, 50}};
    schema.tables = {a, b};
    schema.queries = {
        ExportQuery{u"q1", u"SELECT", u"SELECT \"[x]\" FROM [a\"; DROP TABLE b; --];", true},
        ExportQuery{u"attach", u"SELECT", u"SELECT 1; ATTACH DATABASE 'pwned.db' AS p;", true},
        ExportQuery{u"pragma", u"SELECT", u"PRAGMA writable_schema = 1;", true},
        ExportQuery{u"b", u"SELECT", u"SELECT 2;", true},
    };
    return schema;
}

DataValue Text(const std::u16string& text)
{
    DataValue v;
    v.kind = DataKind::Text;
    v.text = text;
    return v;
}
DataValue Integer(int64_t n)
{
    DataValue v;
    v.kind = DataKind::Integer;
    v.integer = n;
    return v;
}

TEST(ExportSqlite, HostileNamesAndQueriesStayInTheirPlace)
{
    const CTempFolder folder("pagelens-export");
    const std::string out = folder / "hostile.sqlite";
    const ExportSchema schema = HostileSchema();
    std::vector<std::u16string> log;
    {
        CSqliteWriter writer(out);
        writer.m_log = [&](const std::u16string& line) { log.push_back(line); };
        ASSERT_TRUE(writer.Begin(schema)) << writer.Error();
        ASSERT_TRUE(writer.BeginTable(0));
        ASSERT_TRUE(writer.WriteRow({Text(u"'); DROP TABLE b; --"), Integer(1)}));
        ASSERT_TRUE(writer.WriteRow({Text(u"second"), Integer(1)}));  // repeats the primary key
        ASSERT_TRUE(writer.EndTable());
        ASSERT_TRUE(writer.BeginTable(1));
        ASSERT_TRUE(writer.WriteRow({Text(u"kept")}));
        ASSERT_TRUE(writer.EndTable());
        ASSERT_TRUE(writer.Finish()) << writer.Error();
    }
    CSqliteFile db(out);
    EXPECT_EQ(db.Columns("a\"; DROP TABLE b; --"), (std::vector<std::string>{"[x]", "it's"}));
    EXPECT_EQ(db.Query("SELECT * FROM b"), (Grid{{"Tkept"}}));
    EXPECT_EQ(db.Query("SELECT \"[x]\" FROM \"a\"\"; DROP TABLE b; --\" ORDER BY rowid"),
              (Grid{{"T'); DROP TABLE b; --"}, {"Tsecond"}}));
    // The key is repeated: the index exists, without UNIQUE, and the log says so.
    EXPECT_EQ(db.Query("SELECT \"unique\" FROM pragma_index_list('a\"; DROP TABLE b; --')"), (Grid{{"I0"}}));
    EXPECT_FALSE(log.empty());
    // q1 reads the table: a view. The others are no plain SELECT (or collide with table b).
    EXPECT_EQ(db.Query("SELECT name FROM sqlite_schema WHERE type = 'view'"), (Grid{{"Tq1"}}));
    EXPECT_EQ(db.Query("SELECT * FROM q1").size(), 2u);
    EXPECT_EQ(db.Query("SELECT count(*) FROM pagelens_queries"), (Grid{{"I4"}}));
    EXPECT_FALSE(fs::exists(folder / "pwned.db"));
    EXPECT_FALSE(fs::exists("pwned.db"));
}

TEST(ExportSqlite, QueriesAndRelationshipsOfARealFile)
{
    const CTempFolder folder("pagelens-export");
    const std::string out = folder / "query.sqlite";
    size_t queryItems = 0;
    {
        CScanSession scan(TestDataPath("queryTestV2000.mdb"), kHideDeleted);
        ASSERT_EQ(scan.Save(out), ExportResult::Done) << scan.error;
        for (TreeItem group : scan.ui.TreeGetChildren(TREE_ROOT))
            for (TreeItem item : scan.ui.TreeGetChildren(group))
                if (const auto tag = scan.ui.TreeGetTag(item); tag && tag->kind == NodeQuery)
                    ++queryItems;
    }
    CSqliteFile db(out);
    // Every query item of the tree; queryTest holds nine saved queries (fixtures' SOURCES.md)
    // and the tree may list a hidden one more.
    const Grid queries = db.Query("SELECT count(*) FROM pagelens_queries");
    EXPECT_EQ(queries[0][0], "I" + std::to_string(queryItems));
    EXPECT_GE(queryItems, 9u);
    // Every view that was made can be read.
    for (const Row& view : db.Query("SELECT name FROM sqlite_schema WHERE type = 'view'"))
        db.Query("SELECT * FROM " + CSqliteFile::Name(view[0].substr(1)));
}

TEST(ExportSqlite, IndexTestKeepsItsRelationshipsAsForeignKeys)
{
    const CTempFolder folder("pagelens-export");
    const std::string out = folder / "index.sqlite";
    {
        CScanSession scan(TestDataPath("indexTestV2000.mdb"), kHideDeleted);
        ASSERT_EQ(scan.Save(out), ExportResult::Done) << scan.error;
    }
    CSqliteFile db(out);
    const Grid relationships = db.Query("SELECT count(*) FROM pagelens_relationships");
    EXPECT_NE(relationships[0][0], "I0") << "indexTest has relationships (fixtures' SOURCES.md)";
    size_t keys = 0;
    for (const char* table : {"Table1", "Table2", "Table3"})
        keys += db.Query(std::string("SELECT * FROM pragma_foreign_key_list('") + table + "')").size();
    EXPECT_GT(keys, 0u);
}

// A table of more rows than the walk hands to the writer at once: every row arrives, in the
// order of the pages and their slots. The file is built here: one Long column "A", data pages
// 3, 4, ... of table definition page 2, each with kPerPage rows, row i of the table holding i.
// Advanced Mode finds the table as "Table 2". A Jet 3 page (2048 bytes) takes 150 such rows,
// a Jet 4 page (4096 bytes) 300.
TEST(ExportSqlite, RowsOfManyBlocksArriveWholeAndInOrder)
{
    for (const int generation : {3, 4}) {
        SCOPED_TRACE(generation);
        const uint32_t kPerPage = generation == 3 ? 150 : 300;
        const uint32_t kPages = generation == 3 ? 24 : 12;
        const uint32_t total = kPerPage * kPages;
        ASSERT_GT(total, 3 * CRowPipe::kBlockRows);
        CJetImage image(generation, 3 + kPages);
        TableSpec table;
        ColumnSpec column;
        column.name = u"A";
        column.type = COL_LONG;
        column.length = 4;
        table.columns = {column};
        image.PlaceDefinition(image.BuildDefinition(table), {2});
        for (uint32_t page = 0; page < kPages; ++page) {
            std::vector<Bytes> rows;
            for (uint32_t i = 0; i < kPerPage; ++i) {
                const Bytes value = Le32(page * kPerPage + i);
                rows.push_back(generation == 3 ? Jet3Row(1, value, {}, {0}) : Jet4Row(1, value, {}, {0}));
            }
            image.PlaceDataPage(3 + page, 2, rows);
        }
        const std::string path = image.Write();
        CScanSession scan(path, ScanSessionOptions{1, generation == 3 ? 1 : 2, false, true});

        const CTempFolder folder("pagelens-export");
        const std::string out = folder / "many.sqlite";
        CRecoveredDataExport save(scan.core);
        ExportRequest request;
        request.outPath = out;
        ASSERT_EQ(save.SaveDatabase(request), ExportResult::Done) << save.Error();
        EXPECT_EQ(save.RowsWritten(), total);
        CSqliteFile db(out);
        const Grid rows = db.Query("SELECT A FROM \"Table 2\" ORDER BY rowid");
        ASSERT_EQ(rows.size(), total);
        for (uint32_t i = 0; i < total; ++i)
            ASSERT_EQ(rows[i][0], "I" + std::to_string(i)) << "row " << i;
    }
}

// A block of rows handed over at once, digested or not, is stored as the same rows one by one
// would be: the same values with the same types, in the same order, with a deleted row, a
// Decimal value whose digits make its column lose NUMERIC part way through the block, values
// missing at the end of a row, and a table whose name is the one the block's feed would take.
TEST(ExportSqlite, ABlockOfRowsIsStoredAsRowByRow)
{
    ExportSchema schema;
    ExportTable table;
    table.name = u"pagelens_rows";
    table.deletedRowsName = u"pagelens_rows (deleted rows)";
    table.columns = {ExportColumn{u"t", COL_TEXT, 10}, ExportColumn{u"n", COL_LONG},
                     ExportColumn{u"d", COL_DECIMAL},  ExportColumn{u"b", COL_BINARY},
                     ExportColumn{u"r", COL_DOUBLE},   ExportColumn{u"w", COL_DATETIME}};
    schema.tables = {table};
    auto decimal = [](const std::u16string& digits) {
        DataValue v = Text(digits);
        v.kind = DataKind::Decimal;
        return v;
    };
    auto bytes = [](std::vector<uint8_t> data) {
        DataValue v;
        v.kind = DataKind::Binary;
        v.bytes = std::move(data);
        return v;
    };
    DataValue real;
    real.kind = DataKind::Real;
    real.real = -0.5;
    DataValue date = Text(u"2024-02-29 13:45:00");
    date.kind = DataKind::DateTime;
    const DataValue live;  // the status of a live row: null
    std::vector<std::vector<DataValue>> rows = {
        {Text(u"é€𝄞"), Integer(1), decimal(u"1007.6400"), bytes({0, 1, 255}), real, date, live},
        {Text(u"second"), DataValue(), decimal(u"100.0000"), bytes({}), DataValue(), DataValue(), live},
        {Text(u"gone"), Integer(3), decimal(u"-0.0100"), DataValue(), real, date, Text(u"Deleted Record")},
        {Text(u"wide"), Integer(4), decimal(u"922337203685477.5807"), bytes({7}), real, date, live},
        {Text(u"after"), Integer(5), decimal(u"2.5000"), DataValue(), real, date, live},
        {Text(u"short")},
    };
    const CTempFolder folder("pagelens-export");
    enum class Way { Block, Digested, Rows };
    auto save = [&](const std::string& out, Way way) {
        CSqliteWriter writer(out);
        ASSERT_TRUE(writer.Begin(schema)) << writer.Error();
        ASSERT_TRUE(writer.BeginTable(0));
        if (way == Way::Block) {
            ASSERT_TRUE(writer.WriteRows(rows, rows.size())) << writer.Error();
        } else if (way == Way::Digested) {
            // As the hand-over between threads passes them: each row digested first, but the
            // fifth, whose digest is left empty as after a failed digest.
            ASSERT_TRUE(writer.DigestsRows());
            std::vector<std::string> digests(rows.size());
            for (size_t i = 0; i < rows.size(); ++i)
                if (i != 4)
                    writer.DigestRow(rows[i], digests[i]);
            ASSERT_TRUE(writer.WriteDigestedRows(rows, digests, rows.size())) << writer.Error();
        } else {
            for (const std::vector<DataValue>& row : rows)
                ASSERT_TRUE(writer.WriteRow(row)) << writer.Error();
        }
        ASSERT_TRUE(writer.EndTable());
        ASSERT_TRUE(writer.Finish()) << writer.Error();
    };
    save(folder / "block.sqlite", Way::Block);
    save(folder / "digested.sqlite", Way::Digested);
    save(folder / "rows.sqlite", Way::Rows);
    CSqliteFile block(folder / "block.sqlite");
    CSqliteFile digested(folder / "digested.sqlite");
    CSqliteFile single(folder / "rows.sqlite");
    const char* liveRows = "SELECT * FROM \"pagelens_rows\" ORDER BY rowid";
    const char* deletedRows = "SELECT * FROM \"pagelens_rows (deleted rows)\" ORDER BY rowid";
    const char* tables = "SELECT type, name, sql FROM sqlite_schema ORDER BY name";
    EXPECT_EQ(block.Query(liveRows).size(), 5u);
    EXPECT_EQ(block.Query(liveRows), single.Query(liveRows));
    EXPECT_EQ(block.Query(deletedRows), single.Query(deletedRows));
    EXPECT_EQ(block.Query(tables), single.Query(tables));
    EXPECT_EQ(digested.Query(liveRows), single.Query(liveRows));
    EXPECT_EQ(digested.Query(deletedRows), single.Query(deletedRows));
    EXPECT_EQ(digested.Query(tables), single.Query(tables));
    EXPECT_EQ(block.Query("SELECT t, d FROM \"pagelens_rows\" WHERE n = 4"),
              (Grid{{"Twide", "T922337203685477.5807"}}));
}

// A writer that fails part way through a table (here a script on a full device) ends the
// hand-over: the walk learns of it at a later row, and the end of the table reports it.
TEST(ExportSqlite, AWriterFailingOnTheSecondThreadFailsTheTable)
{
    FILE* full = std::fopen("/dev/full", "wb");
    if (full == nullptr)
        GTEST_SKIP() << "no /dev/full";
    ExportSchema schema;
    ExportTable table;
    table.name = u"T";
    ExportColumn column;
    column.name = u"text";
    column.type = COL_MEMO;
    table.columns = {column};
    schema.tables = {table};
    CSqlScriptWriter writer(full, SqlDialect::Sqlite);
    ASSERT_TRUE(writer.Begin(schema));
    ASSERT_TRUE(writer.BeginTable(0));
    bool refused = false;
    {
        CRowPipe pipe(writer, 1);
        // Far more than the stream's buffer holds, so writes reach the device.
        for (int i = 0; i < 200 * static_cast<int>(CRowPipe::kBlockRows) && !refused; ++i) {
            DataValue& value = pipe.NextRow()[0];
            value.kind = DataKind::Text;
            value.text.assign(200, u'x');
            refused = !pipe.Push();
        }
        EXPECT_FALSE(pipe.Finish(false));
    }
    EXPECT_TRUE(refused);
    EXPECT_EQ(writer.Error(), "the script could not be written");
    std::fclose(full);
}

}  // namespace
