// pagelens-cli extract: attachments and OLE objects out as files, with safe names.

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>

#include "export/StoredFiles.h"
#include "tests/support/CliRun.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

const std::string kComplex = "complexDataTestV2007.accdb";
const std::string kFlatAttachments = "f_3B07F994AD0A4B56A3A1E13B3A1D3B70_attach-data";

std::string FileText(const fs::path& path)
{
    const auto bytes = ReadWholeFile(path.string());
    return std::string(bytes.begin(), bytes.end());
}

// The attached file, decoded by hand from a FileData value's hex digits: u32 flag 1, u32
// inflated length, a zlib stream; inflated, an i32 header length, then the file's bytes.
std::string FileFromHex(const std::string& hex)
{
    std::vector<uint8_t> value;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        value.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    EXPECT_GE(value.size(), 8u);
    EXPECT_EQ(value[0], 1);
    uLongf length = value[4] | (value[5] << 8);
    std::vector<uint8_t> content(length);
    EXPECT_EQ(uncompress(content.data(), &length, value.data() + 8, static_cast<uLong>(value.size() - 8)), Z_OK);
    const size_t header = content[0] | (content[1] << 8);
    return std::string(content.begin() + static_cast<std::ptrdiff_t>(header), content.end());
}

TEST(CliExtract, AttachmentsComeOutAsTheStoredFiles)
{
    CTempFolder folder;
    const std::string file = Quoted(TestDataPath(kComplex));
    const fs::path out = fs::path(folder / "out");
    const CliRun run = RunCli("extract " + file + " " + Quoted(out.string()));
    ASSERT_EQ(run.exitCode, 0) << run.err;

    // The flat table's rows, in key order: owner key 2 (row2) twice, then 4 (row4).
    const CliRun flat = RunCli("records " + file + " " + kFlatAttachments + " --values data --format json");
    std::vector<std::string> expected;
    const std::string key = "\"FileData\": \"";
    for (size_t at = flat.out.find(key); at != std::string::npos; at = flat.out.find(key, at)) {
        at += key.size();
        const size_t end = flat.out.find_first_not_of("0123456789ABCDEF", at);
        expected.push_back(FileFromHex(flat.out.substr(at, end == std::string::npos ? std::string::npos : end - at)));
    }
    ASSERT_EQ(expected.size(), 3u);
    EXPECT_EQ(FileText(out / "Table1/attach-data/row2/test_data.txt"), expected[0]);
    EXPECT_EQ(FileText(out / "Table1/attach-data/row2/test_data2.txt"), expected[1]);
    EXPECT_EQ(FileText(out / "Table1/attach-data/row4/test_data2.txt"), expected[2]);

    // The manifest lists those three; the flat tables are reached through their column only.
    const std::string manifest = FileText(out / "manifest.csv");
    EXPECT_EQ(std::count(manifest.begin(), manifest.end(), '\n'), 4) << manifest;
    EXPECT_NE(manifest.find("\"Table1\",\"attach-data\",\"row4\",\"attachment\","
                            "\"Table1/attach-data/row4/test_data2.txt\",\"" +
                            std::to_string(expected[2].size()) + "\""),
              std::string::npos)
        << manifest;
    EXPECT_FALSE(fs::exists(out / kFlatAttachments));
}

TEST(CliExtract, ChoicesAndExitCodes)
{
    CTempFolder folder;
    const std::string file = Quoted(TestDataPath(kComplex));
    const std::string out = Quoted(fs::path(folder / "out").string());
    const struct {
        const char* name;
        std::string arguments;
        int exitCode;
    } cases[] = {
        {"missing OUT", "extract " + file, 2},
        {"no such table", "extract " + file + " " + out + " NoTable", 3},
        {"no such column", "extract " + file + " " + out + " Table1 NoColumn", 3},
        {"one column", "extract " + file + " " + out + " Table1 attach-data", 0},
        {"OUT exists, not empty", "extract " + file + " " + out + " Table1", 1},
        {"OUT replaced with --force", "extract " + file + " " + out + " Table1 memo-data --force", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunCli(c.arguments).exitCode, c.exitCode) << c.name;
    // The last run chose a column without files: OUT holds the manifest alone.
    EXPECT_EQ(FileText(fs::path(folder / "out") / "manifest.csv"), "table,column,row,kind,file,size,source\n");
    // An existing empty OUT is used without --force.
    fs::create_directory(fs::path(folder / "empty"));
    EXPECT_EQ(RunCli("extract " + file + " " + Quoted(fs::path(folder / "empty").string())).exitCode, 0);
}

TEST(StoredFileNames, HostileStoredNamesStayInsideTheFolder)
{
    const struct {
        std::u16string stored;
        std::u16string safe;
    } cases[] = {
        {u"../x", u"_.._x"},
        {u"/etc/passwd", u"_etc_passwd"},
        {u"..", u"_.."},
        {u".hidden", u"_.hidden"},
        {std::u16string(u"a\0b", 3), u"a_b"},
        {u"tab\there\x01.txt", u"tab_here_.txt"},
        {u"C:\\boot.ini", u"C__boot.ini"},
    };
    for (const auto& c : cases) {
        std::vector<std::u16string> taken;
        const std::u16string name = UniqueFileName(c.stored, taken);
        EXPECT_EQ(name, c.safe) << std::string(c.stored.begin(), c.stored.end());
        EXPECT_EQ(name.find(u'/'), std::u16string::npos);
        EXPECT_NE(name, u"..");
    }
    // A clash, without regard to case, gets " (2)" before the extension.
    std::vector<std::u16string> taken;
    EXPECT_EQ(UniqueFileName(u"Report.pdf", taken), u"Report.pdf");
    EXPECT_EQ(UniqueFileName(u"report.PDF", taken), u"report (2).PDF");
    EXPECT_EQ(UniqueFileName(u"Report.pdf", taken), u"Report (3).pdf");

    // The folder's name set gives the same names as the list: repeats go on from the last
    // number taken, and a numbered name stored as such is passed over.
    const std::u16string stored[] = {u"a.txt", u"A.TXT", u"a (2).txt", u"a.txt", u"x (3)", u"x", u"x", u"x", u"x"};
    const std::u16string expected[] = {u"a.txt", u"A (2).TXT", u"a (2) (2).txt", u"a (3).txt", u"x (3)",
                                       u"x",     u"x (2)",     u"x (4)",         u"x (5)"};
    std::vector<std::u16string> list;
    CFolderNames names;
    for (size_t i = 0; i < std::size(stored); ++i) {
        EXPECT_EQ(UniqueFileName(stored[i], list), expected[i]) << i;
        EXPECT_EQ(UniqueFileName(stored[i], names), expected[i]) << i;
    }
}

}  // namespace
