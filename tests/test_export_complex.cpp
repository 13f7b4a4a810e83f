// Complex columns and OLE objects in a save: the owning table keeps the entries' text, each
// complex column becomes a child table "TABLE.COLUMN" keyed by the owning row's primary key,
// an OLE column gains "COLUMN (file)", and a CSV folder gets the files under files/. The
// expected files are decoded in the test by hand from the stored layouts.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "export/ComplexExport.h"
#include "export/ExportWriter.h"
#include "export/RowValues.h"
#include "export/StoredFiles.h"
#include "tests/support/AttachmentBytes.h"
#include "tests/support/CsvText.h"
#include "tests/support/ScanSession.h"
#include "tests/support/SqliteQuery.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestData.h"

namespace fs = std::filesystem;

namespace {

const std::string kComplex = "complexDataTestV2007.accdb";
const std::string kHistory = "Table1.VersionHistory_F5F8918F-0A3F-4DA9-AE71-184EE5012880";

std::string Hex(const std::vector<uint8_t>& bytes)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const uint8_t b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

int32_t TablePage(CScanSession& scan, const std::u16string& name)
{
    for (const ScannedTable& table : scan.core.Result().tables)
        if (table.listedName == name)
            return table.page;
    return 0;
}

TEST(ExportComplex, SqliteChildTablesHoldTheFilesValuesAndVersions)
{
    CScanSession scan(TestDataPath(kComplex));
    ASSERT_TRUE(scan.accepted);
    const std::vector<StoredAttachment> stored = StoredAttachments(scan.core, TablePage(scan, u"Table1"), u"attach-data");
    ASSERT_EQ(stored.size(), 3u);
    CTempFolder folder;
    const std::string out = folder / "out.sqlite";
    ASSERT_EQ(scan.Save(out), ExportResult::Done) << scan.error;
    CSqliteFile db(out);

    // The files' own bytes, with the owning row's key (owner keys 2 and 4 are rows row2 and row4).
    const SqlRows files =
        db.Query("SELECT id, FileName, FileType, FileData FROM \"Table1.attach-data\" ORDER BY rowid");
    ASSERT_EQ(files.size(), 3u);
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(files[i][0], "Trow" + std::to_string(stored[i].ownerKey)) << i;
        EXPECT_EQ(files[i][1], "T" + std::string(stored[i].name.begin(), stored[i].name.end())) << i;
        EXPECT_EQ(files[i][2], "Ttxt") << i;
        EXPECT_EQ(files[i][3], "B" + Hex(stored[i].file)) << i;
    }
    const struct {
        std::string sql;
        SqlRows rows;
    } cases[] = {
        {"SELECT id, Value FROM \"Table1.multi-value-data\" WHERE id = 'row2' ORDER BY Value",
         {{"Trow2", "Tvalue1"}, {"Trow2", "Tvalue4"}}},
        {"SELECT date, text FROM \"" + kHistory + "\" WHERE id = 'row3' ORDER BY date",
         {{"T2011-09-12 21:21:19", "Trow3-memo"},
          {"T2011-09-12 21:22:33", "Trow3-memo-revised"},
          {"T2011-09-12 21:22:45", "Trow3-memo-again"}}},
        // The owning table: the entries' text, an empty text where the cell has none.
        {"SELECT \"attach-data\", \"multi-value-data\" FROM Table1 ORDER BY id",
         {{"T", "T"}, {"Ttest_data.txt; test_data2.txt", "Tvalue1; value4"}, {"T", "Tvalue1; value2; value3; value4"},
          {"Ttest_data2.txt", "T"}}},
        // A foreign key from each child table to the owning table's primary key.
        {"SELECT \"table\", \"from\", \"to\" FROM pragma_foreign_key_list('Table1.attach-data')",
         {{"TTable1", "Tid", "Tid"}}},
        {"SELECT count(*) FROM pragma_foreign_key_list('" + kHistory + "')", {{"I1"}}},
        // The indexes over the complex columns ordered their keys and are not kept.
        {"SELECT count(*) FROM pragma_index_list('Table1')", {{"I1"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(db.Query(c.sql), c.rows) << c.sql;
}

TEST(ExportComplex, OleColumnGainsTheUnwrappedFile)
{
    CScanSession scan(TestDataPath("test2V2000.mdb"));
    ASSERT_TRUE(scan.accepted);
    CTempFolder folder;
    const std::string out = folder / "out.sqlite";
    ASSERT_EQ(scan.Save(out), ExportResult::Done) << scan.error;
    CSqliteFile db(out);
    const SqlRows rows = db.Query("SELECT RESERVED_BINARY_DATA, \"RESERVED_BINARY_DATA (file)\" FROM MSP_PROJECTS "
                                  "WHERE RESERVED_BINARY_DATA IS NOT NULL");
    ASSERT_EQ(rows.size(), 1u);
    // By hand: the OLE header (u16 signature, u16 its size), then the OLE1 object: u32 version,
    // u32 format, u32 class name length, the name, 8 bytes, u32 data length, the data.
    const std::string whole = rows[0][0].substr(1);
    std::vector<uint8_t> object;
    for (size_t i = 0; i + 1 < whole.size(); i += 2)
        object.push_back(static_cast<uint8_t>(std::stoi(whole.substr(i, 2), nullptr, 16)));
    auto u32 = [&](size_t at) {
        return at + 4 <= object.size() ? uint32_t{object[at]} | uint32_t{object[at + 1]} << 8 |
                                             uint32_t{object[at + 2]} << 16 | uint32_t{object[at + 3]} << 24
                                       : 0u;
    };
    ASSERT_EQ(object[0] | object[1] << 8, 0x1C15);
    const size_t ole1 = object[2] | object[3] << 8;
    const size_t name = ole1 + 12;
    const size_t length = name + u32(ole1 + 8) + 8;
    const size_t data = length + 4;
    ASSERT_LE(data + u32(length), object.size());
    const std::vector<uint8_t> file(object.begin() + static_cast<std::ptrdiff_t>(data),
                                    object.begin() + static_cast<std::ptrdiff_t>(data + u32(length)));
    EXPECT_EQ(Hex({file.begin(), file.begin() + 8}), "D0CF11E0A1B11AE1");
    EXPECT_EQ(rows[0][1], "B" + Hex(file));
    // No file where the column holds nothing.
    EXPECT_EQ(db.Number("SELECT count(*) FROM MSP_PROJECTS WHERE RESERVED_BINARY_DATA IS NULL AND "
                        "\"RESERVED_BINARY_DATA (file)\" IS NOT NULL"),
              0);
}

TEST(ExportComplex, CsvFolderHasTheChildTablesAndTheFiles)
{
    CScanSession scan(TestDataPath(kComplex));
    ASSERT_TRUE(scan.accepted);
    const std::vector<StoredAttachment> stored = StoredAttachments(scan.core, TablePage(scan, u"Table1"), u"attach-data");
    ASSERT_EQ(stored.size(), 3u);
    CTempFolder folder;
    const fs::path out = folder / "out";
    ASSERT_EQ(scan.Save(out.string(), ExportFormat::Csv), ExportResult::Done) << scan.error;

    EXPECT_EQ(ParseCsvText(ReadFileText((out / "Table1.multi-value-data.csv").string())),
              (CsvRows{{"id", "Value"},
                       {"row2", "value1"},
                       {"row2", "value4"},
                       {"row3", "value1"},
                       {"row3", "value2"},
                       {"row3", "value3"},
                       {"row3", "value4"}}));
    const CsvRows owner = ParseCsvText(ReadFileText((out / "Table1.csv").string()));
    ASSERT_EQ(owner.size(), 5u);
    EXPECT_EQ(owner[2].back(), "test_data.txt; test_data2.txt");
    EXPECT_EQ(ParseCsvText(ReadFileText((out / (kHistory + ".csv")).string())).size(), 6u);
    // The files as `extract` writes them, with its manifest.
    for (const StoredAttachment& s : stored) {
        const fs::path file = out / "files/Table1/attach-data" / ("row" + std::to_string(s.ownerKey)) /
                              std::string(s.name.begin(), s.name.end());
        EXPECT_EQ(ReadWholeFile(file.string()), s.file) << file;
    }
    EXPECT_EQ(ParseCsvText(ReadFileText((out / "files/manifest.csv").string())).size(), 4u);
}

// Damaged FileData values (a zlib stream with bytes overwritten, an inflated length past the
// end of the stream) are saved as far as they read, each named in the log; the sound one whole.
TEST(ExportComplex, DamagedFileDataIsSavedAsFarAsItReads)
{
    std::vector<unsigned char> bytes = ReadWholeFile(TestDataPath(kComplex));
    const std::vector<unsigned char> zlibStart = {0x78, 0x5E, 0x13, 0x61, 0x60, 0x60, 0x60, 0x04};
    std::vector<size_t> streams;
    for (auto at = bytes.begin(); (at = std::search(at, bytes.end(), zlibStart.begin(), zlibStart.end())) != bytes.end(); ++at)
        streams.push_back(static_cast<size_t>(at - bytes.begin()));
    ASSERT_EQ(streams.size(), 3u);
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(streams[2] + 6), 8, 0xFF);  // bad zlib
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(streams[0] - 4), 3, 0xFF);  // length past the end
    CScanSession scan(WriteTempFile(bytes, ".accdb"));
    ASSERT_TRUE(scan.accepted);
    const std::vector<StoredAttachment> stored = StoredAttachments(scan.core, TablePage(scan, u"Table1"), u"attach-data");
    ASSERT_EQ(stored.size(), 3u);
    CTempFolder folder;
    const std::string out = folder / "out.sqlite";
    ASSERT_EQ(scan.Save(out), ExportResult::Done) << scan.error;
    const SqlRows files = CSqliteFile(out).Query("SELECT FileName, FileData FROM \"Table1.attach-data\" ORDER BY rowid");
    ASSERT_EQ(files.size(), 3u);
    size_t sound = 0;
    for (size_t i = 0; i < files.size(); ++i)
        if (!stored[i].file.empty()) {
            ++sound;
            EXPECT_EQ(files[i][1], "B" + Hex(stored[i].file)) << i;
        }
    // The stream under the length past the end is whole: its file is all there by hand too.
    EXPECT_EQ(sound, 2u);
    size_t named = 0;
    for (const std::u16string& line : scan.ui.LogLines())
        named += line.rfind(u"Table1.attach-data: attach-data, test_data", 0) == 0;
    EXPECT_EQ(named, 2u);
}

// The fixture with its stored file names made hostile (each UTF-16 name overwritten in place by
// one of the same length).
std::string HostileCopy()
{
    std::vector<unsigned char> bytes = ReadWholeFile(TestDataPath(kComplex));
    auto utf16 = [](const std::u16string& text) {
        std::vector<unsigned char> out;
        for (const char16_t c : text) {
            out.push_back(static_cast<unsigned char>(c));
            out.push_back(static_cast<unsigned char>(c >> 8));
        }
        return out;
    };
    const struct {
        std::u16string stored;
        std::u16string hostile;
    } names[] = {
        {u"test_data2.txt", u"../../evil.txt"},
        {u"test_data2.txt", std::u16string(u"/etc/passwd\t\x01x")},
        {u"test_data.txt", std::u16string(u"..\0/..\x1f/x.txt", 13)},
    };
    for (const auto& n : names) {
        const auto from = utf16(n.stored);
        const auto to = utf16(n.hostile);
        const auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
        EXPECT_NE(at, bytes.end());
        if (at != bytes.end())
            std::copy(to.begin(), to.end(), at);
    }
    return WriteTempFile(bytes, ".accdb");
}

TEST(ExportComplex, HostileStoredNamesStayInsideTheFolder)
{
    const std::string file = HostileCopy();
    for (const bool csvFolder : {false, true}) {
        SCOPED_TRACE(csvFolder ? "CSV folder" : "extract");
        CScanSession scan(file);
        ASSERT_TRUE(scan.accepted);
        CTempFolder folder;
        const fs::path out = folder / "out";
        fs::path files = out;
        if (csvFolder) {
            ASSERT_EQ(scan.Save(out.string(), ExportFormat::Csv), ExportResult::Done) << scan.error;
            files = out / "files";
        } else {
            fs::create_directory(out);
            StoredFilesRequest request;
            request.folder = out.string();
            ASSERT_TRUE(ExtractStoredFiles(scan.core, request, [](const std::u16string&) {}).ok);
        }
        // Every file lies inside, under a name without separators, control characters or a
        // leading dot; the three attachments are all there.
        const std::string root = fs::canonical(out).string() + "/";
        size_t attachments = 0;
        for (const auto& entry : fs::recursive_directory_iterator(out)) {
            EXPECT_EQ(fs::canonical(entry.path()).string().rfind(root, 0), 0u) << entry.path();
            const std::string name = entry.path().filename().string();
            EXPECT_NE(name[0], '.') << entry.path();
            for (const char c : name)
                EXPECT_GE(static_cast<unsigned char>(c), 0x20) << entry.path();
            attachments += entry.is_regular_file() &&
                           entry.path().parent_path().parent_path() == files / "Table1" / "attach-data";
        }
        EXPECT_EQ(attachments, 3u);
        EXPECT_TRUE(fs::exists(files / "Table1/attach-data/row2/_.._.._evil.txt") ||
                    fs::exists(files / "Table1/attach-data/row4/_.._.._evil.txt"));
        EXPECT_FALSE(fs::exists(fs::path(folder.Path()) / "evil.txt"));
    }
}

}  // namespace

namespace {

// Collects the rows handed to it.
class CRowsWriter : public IExportWriter {
public:
    bool Begin(const ExportSchema&) override { return true; }
    bool BeginTable(size_t) override { return true; }
    bool WriteRow(const std::vector<DataValue>& values) override
    {
        std::vector<std::u16string> row;
        for (const DataValue& value : values)
            row.push_back(DataValueText(value));
        rows.push_back(std::move(row));
        return true;
    }
    bool EndTable() override { return true; }
    bool Finish() override { return true; }
    std::vector<std::vector<std::u16string>> rows;
};

// Without a primary key, the owning table and its child tables share pagelens_row: the row's
// line in the record list, as `extract` names the row's folder.
TEST(ExportComplex, WithoutPrimaryKeyTheRowLineLinksTheChildRows)
{
    CScanSession scan(TestDataPath(kComplex));
    ASSERT_TRUE(scan.accepted);
    ExportSchema schema = CollectExportSchema(scan.core.Result(), false);
    size_t owner = 0;
    for (size_t t = 0; t < schema.tables.size(); ++t)
        if (schema.tables[t].name == u"Table1")
            owner = t;
    ExportTable& table = schema.tables[owner];
    table.indexes.erase(std::remove_if(table.indexes.begin(), table.indexes.end(),
                                       [](const ExportIndex& index) { return index.primary; }),
                        table.indexes.end());
    const size_t ownColumns = table.columns.size();
    CComplexExport complex(scan.core, schema);
    const ExportTable& saved = schema.tables[owner];
    ASSERT_EQ(saved.columns.size(), ownColumns + 1);
    EXPECT_EQ(saved.columns.back().name, kRowLineColumnName);
    size_t child = 0;
    for (size_t t = 0; t < schema.tables.size(); ++t)
        if (schema.tables[t].name == u"Table1.multi-value-data")
            child = t;
    ASSERT_GT(child, owner);
    EXPECT_EQ(schema.tables[child].columns.front().name, kRowLineColumnName);
    EXPECT_TRUE(schema.tables[child].foreignKeys.empty());

    // The owning table's walk, as the save makes it, then the child table's rows.
    scan.core.SetRunning(1);
    complex.BeginOwner(owner);
    std::vector<std::vector<std::u16string>> lines;
    CFrameCore::TableLoad load;
    load.page = saved.page;
    int columnCount = 0;
    load.begin = [&](const CFrameCore::TableColumns& columns) {
        columnCount = columns.columnCount;
        return columns.definitionRead;
    };
    load.cells = [&](RowCells& cells, int32_t page, int, RowStatus status) {
        std::vector<DataValue> values(saved.columns.size());
        complex.TakeKeys(cells);
        if (!ReadRowValues(*scan.core.Reader(), cells, page, columnCount, values, saved.columns.size()))
            return CFrameCore::RowVerdict::Skipped;
        complex.Fill(values, status == RowStatus::Live);
        lines.push_back({DataValueText(values[0]), DataValueText(values.back())});
        return CFrameCore::RowVerdict::Listed;
    };
    scan.core.LoadTable(load);
    complex.EndOwner();
    CRowsWriter writer;
    uint64_t rows = 0;
    ASSERT_TRUE(complex.WriteChild(child, writer, [](const std::u16string&) {}, rows));
    scan.core.SetRunning(0);
    EXPECT_EQ(lines, (std::vector<std::vector<std::u16string>>{{u"row1", u"1"}, {u"row2", u"2"}, {u"row3", u"3"},
                                                                {u"row4", u"4"}}));
    EXPECT_EQ(rows, 6u);
    EXPECT_EQ(writer.rows, (std::vector<std::vector<std::u16string>>{{u"2", u"value1"},
                                                                      {u"2", u"value4"},
                                                                      {u"3", u"value1"},
                                                                      {u"3", u"value2"},
                                                                      {u"3", u"value3"},
                                                                      {u"3", u"value4"}}));
}

}  // namespace
