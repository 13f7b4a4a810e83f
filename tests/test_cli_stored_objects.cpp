// What the listings say about attachment, multi-value, version-history and OLE columns: the
// hidden flat tables leave the table list, `info` and `tables --details` count the objects,
// `records --ole file` names an OLE cell's file, and a complex column of an unknown kind is
// named once in the scan log.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "catalog/FrameCore.h"
#include "catalog/HeadlessUi.h"
#include "cli/GridPrinter.h"
#include "export/OleCellFile.h"
#include "reader/TextUtil.h"
#include "tests/support/CliRun.h"
#include "tests/support/StoredObjectImages.h"

namespace {

const std::string kComplex = "complexDataTestV2007.accdb";
const std::string kUnknownKind = "complex/unsupportedFieldsTestV2007.accdb";

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// An OLE value of an embedded OLE1 object of `typeName` holding `data`, no presentation.
Bytes OleOf(const std::string& typeName, const Bytes& data) { return OleValue(typeName, Ole1(typeName, data)); }

// A bitmap of `size` bytes as its file header declares it (BM, size, pixels at 54).
Bytes Bitmap(uint32_t size)
{
    Bytes b;
    PutText(b, "BM");
    PutU32(b, size);
    PutU32(b, 0);
    PutU32(b, 54);
    b.resize(size, 0x5A);
    return b;
}

// A Package's native data: label, source path, then the temporary path and the file itself.
Bytes Package(const std::string& label, const Bytes& file) { return PackageData(label, "C:\\Users\\a\\" + label, file); }

TEST(CliStoredObjects, OleCellsAreNamedByTheFileInside)
{
    const Bytes notes = {'h', 'e', 'l', 'l', 'o'};
    const Bytes opaque(20, 0x01);
    const Bytes paint = OleOf("PBrush", Bitmap(1234));
    const struct {
        const char* name;
        Bytes value;
        std::string text;
    } cases[] = {
        {"Paint picture", paint, "picture.bmp (1,234 bytes)"},
        {"package with its file name", OleOf("Package", Package("notes.txt", notes)), "notes.txt (5 bytes)"},
        {"unknown object", OleOf("Unknown.Thing", opaque), "data.bin (20 bytes)"},
        {"a bitmap stored without a wrapper", Bitmap(1000000 + 54), "file.bmp (1,000,054 bytes)"},
        // Cut inside the bitmap: the picture's bytes that are there.
        {"damaged picture", Bytes(paint.begin(), paint.end() - 1000), "picture.bmp (242 bytes)"},
        {"empty value", {}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(U16ToUtf8(OleFileText(OleFileOf(c.value.data(), c.value.size()))), c.text) << c.name;
}

TEST(CliStoredObjects, OleFileCellsInCsvAndJson)
{
    DataValue ole;
    ole.kind = DataKind::Binary;
    ole.bytes = OleOf("Package", Package("a \"b\".txt", {'x', 'y'}));
    DataValue binary;
    binary.kind = DataKind::Binary;
    binary.bytes = {0xAB, 0x01};
    const struct {
        CliOptions::Format format;
        std::string expected;
    } cases[] = {
        {CliOptions::Format::Csv, "\"Photo\",\"Raw\"\n\"a \"\"b\"\".txt (2 bytes)\",\"AB01\"\n,\"AB01\"\n"},
        {CliOptions::Format::Json,
         "[\n  {\"Photo\": {\"name\": \"a \\\"b\\\".txt\", \"size\": 2}, \"Raw\": \"AB01\"},\n"
         "  {\"Photo\": null, \"Raw\": \"AB01\"}\n]\n"},
    };
    for (const auto& c : cases) {
        CliOptions options;
        options.format = c.format;
        FILE* out = std::tmpfile();
        ASSERT_NE(out, nullptr);
        {
            CGridPrinter printer(out, options);
            printer.SetOleFileColumns({true, false});
            printer.Begin({u"Photo", u"Raw"}, 2);
            printer.PutValues({ole, binary}, u"");
            printer.PutValues({DataValue{}, binary}, u"");
            printer.End();
        }
        std::string printed(static_cast<size_t>(std::ftell(out)), '\0');
        std::rewind(out);
        ASSERT_EQ(std::fread(printed.data(), 1, printed.size(), out), printed.size());
        std::fclose(out);
        EXPECT_EQ(printed, c.expected);
    }
}

TEST(CliStoredObjects, OleOptionNeedsDataValues)
{
    const std::string file = Quoted(TestDataPath(kComplex));
    EXPECT_EQ(RunCli("records " + file + " Table1 --ole file").exitCode, 2);
    EXPECT_EQ(RunCli("records " + file + " Table1 --values data --ole picture").exitCode, 2);
    EXPECT_EQ(RunCli("tables " + file + " --queries --details").exitCode, 2);
    const CliRun run = RunCli("records " + file + " Table1 --values data --ole file --format json");
    EXPECT_EQ(run.exitCode, 0) << run.err;
}

// The flat tables of Table1's complex columns, and MSysResources' attachment table, are listed
// only with the system tables; the grids of the expected folder hold them all.
TEST(CliStoredObjects, FlatTablesAreListedWithSystemTablesOnly)
{
    const std::string file = Quoted(TestDataPath(kComplex));
    for (const std::string command : {"tables", "tree"}) {
        const CliRun plain = RunCli(command + " " + file);
        ASSERT_EQ(plain.exitCode, 0) << plain.err;
        EXPECT_EQ(plain.out.find("f_"), std::string::npos) << command << "\n" << plain.out;
        EXPECT_NE(plain.out.find("Table1"), std::string::npos) << command;
        const CliRun system = RunCli(command + " " + file + " --system-tables");
        for (const char* flat : {"f_3B07F994AD0A4B56A3A1E13B3A1D3B70_attach-data",
                                 "f_FCC66D28D650455480D923D1BD446BA6_multi-value-data",
                                 "f_63A2725FD5F0424B858BA73DA673639B_Data"})
            EXPECT_NE(system.out.find(flat), std::string::npos) << command << " " << flat;
    }
    // The schema of the export has Table1 alone; a flat table named on purpose is still read.
    const CliRun schema = RunCli("schema " + file);
    EXPECT_EQ(schema.out.find("f_"), std::string::npos) << schema.out;
    EXPECT_EQ(RunCli("records " + file + " f_FCC66D28D650455480D923D1BD446BA6_multi-value-data").exitCode, 0);
}

// Counts from the expected grids of the flat tables (tests/data/expected/jackcess-V2007/
// complexDataTestV2007): 3 attachment rows, 6 multi-value rows, 5 version-history rows.
TEST(CliStoredObjects, InfoAndTableDetailsCountTheObjects)
{
    const std::string file = Quoted(TestDataPath(kComplex));
    const std::string history = "VersionHistory_F5F8918F-0A3F-4DA9-AE71-184EE5012880";
    const CliRun details = RunCli("tables " + file + " --details");
    ASSERT_EQ(details.exitCode, 0) << details.err;
    EXPECT_EQ(details.out, "Table1\t" + history +
                               " (version history, 5 entries)\tmulti-value-data (multi-value, 6 values)\t"
                               "attach-data (attachment, 3 files)\n");

    const CliRun info = RunCli("info " + file);
    ASSERT_EQ(info.exitCode, 0) << info.err;
    EXPECT_TRUE(info.err.empty()) << info.err;
    const std::vector<std::string> lines = Lines(info.out);
    // The facts that were there keep their lines and order; the columns follow them.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("generation: ACE 12", 0), 0u) << info.out;
    const std::vector<std::string> counted(lines.end() - 3, lines.end());
    EXPECT_EQ(counted, (std::vector<std::string>{"version history column: Table1." + history + " (5 entries)",
                                                 "multi-value column: Table1.multi-value-data (6 values)",
                                                 "attachment column: Table1.attach-data (3 files)"}));
    EXPECT_EQ(lines[lines.size() - 4].rfind("table definition page list: ", 0), 0u);

    // A file without such columns keeps its lines as they were.
    const CliRun plain = RunCli("info " + Quoted(TestDataPath("testV2007.accdb")));
    EXPECT_EQ(Lines(plain.out).back().rfind("table definition page list: ", 0), 0u) << plain.out;
    EXPECT_EQ(RunCli("tables " + Quoted(TestDataPath("testV2007.accdb")) + " --details").out,
              RunCli("tables " + Quoted(TestDataPath("testV2007.accdb"))).out);
}

// Test.UnknownComplex: its template (ComplexTypeObjectID 37) is MSysComplexType_Text and its
// flat table holds the key, the counter and one Value column, the rows 1 "", 2 "foo", 2 "baz":
// a text multi-value column. It shows as before, with no note in the log.
TEST(CliStoredObjects, ComplexColumnOfTheUnsupportedFieldsFileReadsAsItsTemplate)
{
    const std::string file = Quoted(TestDataPath(kUnknownKind));
    const CliRun scan = RunCli("scan " + file);
    ASSERT_EQ(scan.exitCode, 0) << scan.err;
    EXPECT_EQ(scan.out.find("unknown kind"), std::string::npos) << scan.out;
    EXPECT_EQ(RunCli("tables " + file + " --details").out, "Test\tUnknownComplex (multi-value, 3 values)\n");
    const CliRun records = RunCli("records " + file + " Test");
    EXPECT_EQ(Lines(records.out)[1], "\"1\",\"\",\"\",\"Attachement\",\"\"") << records.out;
}

// A complex column whose flat table is of no known kind: the log names the owning table, the
// column and the template's columns (the flat table's, less the key and the counter).
TEST(CliStoredObjects, UnknownComplexKindLine)
{
    CHeadlessUi ui;
    CFrameCore core(ui);
    core.m_tableList.push_back(TableEntry{65, u"Orders", false, u"Orders"});
    ComplexColumnLink link;
    link.column = u"Tags";
    link.ownerPage = 65;
    link.flatColumns = {{u"_Tags", COL_LONG}, {u"Orders_Tags", COL_LONG}, {u"Code", COL_TEXT},
                        {u"Weight", COL_DOUBLE}};
    ASSERT_EQ(ComplexKindOf(link.flatColumns, link.column), ComplexKind::Unknown);
    EXPECT_EQ(U16ToUtf8(core.UnknownComplexKindLine(link)),
              "Orders.Tags: complex column of an unknown kind (template columns: Code, Weight); its values are not "
              "read.");
    // An owner that no listed table has is named by its definition page.
    link.ownerPage = 99;
    EXPECT_EQ(U16ToUtf8(core.UnknownComplexKindLine(link)).rfind("Table 99.Tags: ", 0), 0u);
}

}  // namespace
