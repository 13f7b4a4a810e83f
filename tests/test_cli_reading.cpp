// pagelens-cli on files that the header decides about: Jet 3 text in the header's code
// page or the one --code-page names, and a file encrypted with a password.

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

}  // namespace
