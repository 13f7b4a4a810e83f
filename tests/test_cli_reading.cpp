// pagelens-cli on files that the header decides about: Jet 3 text in the header's code
// page or the one --code-page names, a file encrypted with a password, and damaged files read
// with the defaults (a lost header, a cut file, a lost catalog page) that say what they lost.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "tests/support/CliRun.h"
#include "tests/support/PageImages.h"
#include "reader/Rc4.h"
#include "tests/support/TestData.h"

namespace {

// testV1997.mdb with the value "hijklmnop" of Table1 turned into C0h "ijklmnop" and the
// header's code page set to `codePage` (an XOR on the masked field: 1252 XOR codePage).
std::string Jet3FileWithCodePage(uint16_t codePage)
{
    auto bytes = ReadWholeFile(TestDataPath("testV1997.mdb"));
    const std::string value = "hijklmnop";
    const auto at = std::search(bytes.begin(), bytes.end(), value.begin(), value.end());
    if (at == bytes.end())
        return {};
    *at = 0xC0;
    const uint16_t change = static_cast<uint16_t>(1252 ^ codePage);
    bytes[60] ^= static_cast<uint8_t>(change);
    bytes[61] ^= static_cast<uint8_t>(change >> 8);
    return WriteTempFile(bytes);
}

TEST(CliReading, Jet3TextInTheHeadersCodePageOrTheChosenOne)
{
    // C0h is U+00C0 (À) read as Western text and U+0410 (Cyrillic А) in code page 1251.
    const std::string western = Jet3FileWithCodePage(1252);
    const std::string cyrillic = Jet3FileWithCodePage(1251);
    ASSERT_FALSE(western.empty());
    const CliRun w = RunCli("records " + Quoted(western) + " Table1");
    const CliRun c = RunCli("records " + Quoted(cyrillic) + " Table1");
    const CliRun chosen = RunCli("records " + Quoted(cyrillic) + " Table1 --code-page 1252");
    const CliRun chosenCyrillic = RunCli("records " + Quoted(western) + " Table1 --code-page=1251");
    ASSERT_EQ(w.exitCode, 0) << w.err;
    ASSERT_EQ(c.exitCode, 0) << c.err;
    EXPECT_NE(w.out.find("\"\xC3\x80ijklmnop\""), std::string::npos) << w.out;
    EXPECT_NE(c.out.find("\"\xD0\x90ijklmnop\""), std::string::npos) << c.out;
    EXPECT_EQ(chosen.out, w.out);
    EXPECT_EQ(chosenCyrillic.out, c.out);

    const CliRun bad = RunCli("records " + Quoted(western) + " Table1 --code-page 65001");
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("unsupported code page '65001'"), std::string::npos) << bad.err;
}

TEST(CliReading, EncryptedFileIsAnErrorWithExitStatusOne)
{
    // An Access 2007 header in front of pages that are all ciphertext (an RC4 keystream
    // stands for it).
    auto bytes = ReadWholeFile(TestDataPath("testV2007.accdb"));
    ASSERT_GT(bytes.size(), 4096u);
    std::memset(&bytes[4096], 0, bytes.size() - 4096);
    Rc4Apply(0x5EC2E7u, &bytes[4096], bytes.size() - 4096);
    const std::string path = WriteTempFile(bytes, ".accdb");
    for (const char* command : {"tree", "tables"}) {
        for (const char* version : {"", " --file-version 2007"}) {
            const CliRun run = RunCli(std::string(command) + " " + Quoted(path) + version);
            EXPECT_EQ(run.exitCode, 1) << command << version;
            EXPECT_TRUE(run.out.empty()) << command << version << ": " << run.out;
            EXPECT_NE(run.err.find("encrypted with a password"), std::string::npos) << command << version << ": "
                                                                                    << run.err;
        }
    }
}

TEST(CliReading, DamagedFilesSayWhatTheyLostOnStandardError)
{
    const auto original = ReadWholeFile(TestDataPath("queryTestV2007.accdb"));
    // Cut inside its page 62: the catalog's first data page is there, and none of its rows
    // names a table whose definition survives; the page scan still finds seventeen.
    const std::string cut = WriteTempFile(std::vector<unsigned char>(original.begin(), original.begin() + 255280));
    // The catalog's first data page (page 17) zeroed: Table1 is still named, four
    // definitions with rows no longer are.
    auto lostPage = original;
    std::fill(lostPage.begin() + 17 * 4096, lostPage.begin() + 18 * 4096, 0);
    // The header (page 0) zeroed: the pages tell their format.
    auto lostHeader = ReadWholeFile(TestDataPath("testV2007.accdb"));
    std::fill(lostHeader.begin(), lostHeader.begin() + 4096, 0);
    const CliRun sound = RunCli("tables " + Quoted(TestDataPath("testV2007.accdb")));
    ASSERT_EQ(sound.exitCode, 0);

    const struct {
        const char* what;
        std::string path;
        int exitCode;
        std::string out;
        std::string err;
    } cases[] = {
        {"cut file", cut, 1, "",
         "pagelens-cli: The object catalog of this file could not be read, so no table was found. Advanced Mode "
         "lists the 17 table definitions that the page scan finds.\n"},
        {"catalog page lost", WriteTempFile(lostPage), 0, "Table1\n",
         "pagelens-cli: The object catalog of this file could not be read in full: 4 table definitions that hold "
         "rows are not among the tables found. Advanced Mode lists them.\n"},
        {"header lost", WriteTempFile(lostHeader), 0, sound.out,
         "pagelens-cli: The file header is damaged; its pages are Jet 4 pages.\n"},
    };
    for (const auto& c : cases) {
        const CliRun run = RunCli("tables " + Quoted(c.path));
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what;
        EXPECT_EQ(run.out, c.out) << c.what;
        EXPECT_EQ(run.err, c.err) << c.what;
    }

    const CliRun info = RunCli("info " + Quoted(cases[2].path));
    EXPECT_EQ(info.exitCode, 0);
    EXPECT_NE(info.out.find("generation: unknown (the header is damaged; its pages are Jet 4 pages)\nfile version: 4\n"),
              std::string::npos)
        << info.out;
}

}  // namespace
