// pagelens-cli info: exit codes, messages and the facts it prints.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sys/wait.h>

#include "PageImages.h"
#include "TestData.h"

namespace {

struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

CliRun RunCli(const std::string& arguments)
{
    CliRun run;
    const std::string errPath = WriteTempFile({}, ".txt");
    const std::string command = std::string("'") + PAGELENS_CLI + "' " + arguments + " 2>'" + errPath + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
        run.out.append(chunk, n);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const auto err = ReadWholeFile(errPath);
    run.err.assign(err.begin(), err.end());
    return run;
}

std::string Quoted(const std::string& path)
{
    return "'" + path + "'";
}

std::string Line(const std::string& text, const std::string& key)
{
    const size_t at = text.find(key + ": ");
    if (at == std::string::npos)
        return "<missing>";
    return text.substr(at, text.find('\n', at) - at);
}

TEST(CliInfo, PrintsTheFactsOfAFile)
{
    const CliRun run = RunCli("info " + Quoted(TestDataPath("queryTestV2000.mdb")));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.err.empty()) << run.err;
    EXPECT_EQ(Line(run.out, "generation"), "generation: Jet 4");
    EXPECT_EQ(Line(run.out, "page size"), "page size: 4096");
    EXPECT_EQ(Line(run.out, "page count"), "page count: 43");
    EXPECT_EQ(Line(run.out, "base offset"), "base offset: 0");
    EXPECT_EQ(Line(run.out, "encoded"), "encoded: no");
    EXPECT_EQ(Line(run.out, "table definition page list").rfind("table definition page list: 2 ", 0), 0u);

    const CliRun forced = RunCli("info " + Quoted(TestDataPath("queryTestV2000.mdb")) + " --file-version 97");
    EXPECT_EQ(forced.exitCode, 0);
    EXPECT_EQ(Line(forced.out, "page size"), "page size: 2048");
}

TEST(CliInfo, EncodedCopyReportsTheSameTableDefinitionPages)
{
    const Image plain = ReadWholeFile(TestDataPath("queryTestV2007.accdb"));
    const CliRun plainRun = RunCli("info " + Quoted(WriteTempFile(plain, ".accdb")));
    const CliRun encodedRun = RunCli("info " + Quoted(WriteTempFile(EncodedJet4Copy(plain, 0x12345678u), ".accdb")));
    ASSERT_EQ(plainRun.exitCode, 0);
    ASSERT_EQ(encodedRun.exitCode, 0) << encodedRun.err;
    EXPECT_EQ(Line(encodedRun.out, "encoding key"), "encoding key: 0x12345678");
    EXPECT_EQ(Line(encodedRun.out, "encoded"), "encoded: yes");
    EXPECT_EQ(Line(encodedRun.out, "table definition page list"), Line(plainRun.out, "table definition page list"));
    EXPECT_EQ(Line(encodedRun.out, "table definition pages"), Line(plainRun.out, "table definition pages"));
}

TEST(CliInfo, FailuresExitWithOneAndTheirMessage)
{
    const CliRun missing = RunCli("info " + Quoted(TestDataPath("no-such-file.mdb")));
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "Please select valid file path to continue the recovery process.\n");
    EXPECT_TRUE(missing.out.empty());
    EXPECT_EQ(RunCli("info ''").err, missing.err);

    const std::string path = WriteTempFile(ReadWholeFile(TestDataPath("queryTestV2000.mdb")));
    {
        CReadOnlyFile holder;
        ASSERT_EQ(holder.Open(path), CReadOnlyFile::OpenResult::Ok);
        const CliRun held = RunCli("info " + Quoted(path));
        EXPECT_EQ(held.exitCode, 1);
        EXPECT_EQ(held.err, "File is in used by other process.\n");
    }
    EXPECT_EQ(RunCli("info " + Quoted(path)).exitCode, 0) << "the lock went with the holder";

    Image unknown = BlankImage(4096, 3, 7);
    const std::string unknownPath = WriteTempFile(unknown);
    const CliRun detect = RunCli("info " + Quoted(unknownPath));
    EXPECT_EQ(detect.exitCode, 1);
    EXPECT_EQ(detect.err,
              "Auto detect option failed,Please select file version manually to continue the repair process.\n");
    EXPECT_EQ(RunCli("info " + Quoted(unknownPath) + " --file-version 2000").exitCode, 0);
}

TEST(CliInfo, UsageErrorsExitWithTwo)
{
    const std::string file = Quoted(TestDataPath("queryTestV2000.mdb"));
    for (const std::string& arguments : {std::string(""), std::string("info"), "info " + file + " --file-version 95",
                                         "info " + file + " --file-version", "info --bogus " + file,
                                         "info " + file + " " + file, std::string("nosuchcommand")})
        EXPECT_EQ(RunCli(arguments).exitCode, 2) << arguments;
    const CliRun help = RunCli("info --help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--file-version"), std::string::npos);
}

}  // namespace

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

TEST(CliCodePage, Jet3TextInTheHeadersCodePageOrTheChosenOne)
{
    // C0h is U+00C0 (À) read as Western text and U+0410 (Cyrillic А) in code page 1251.
    const std::string western = Jet3FileWithCodePage(1252);
    const std::string cyrillic = Jet3FileWithCodePage(1251);
    ASSERT_FALSE(western.empty());
    const CliRun w = RunCli("records " + Quoted(western) + " Table1");
    const CliRun c = RunCli("records " + Quoted(cyrillic) + " Table1");
    const CliRun chosen = RunCli("records " + Quoted(cyrillic) + " Table1 --code-page 1252");
    const CliRun chosenCyrillic = RunCli("records " + Quoted(western) + " Table1 --code-page 1251");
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

}  // namespace
