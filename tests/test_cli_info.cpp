// pagelens-cli info: exit codes, messages and the facts it prints.

#include <gtest/gtest.h>

#include <unistd.h>

#include "tests/support/CliRun.h"
#include "tests/support/PageImages.h"
#include "tests/support/TestData.h"

namespace {

// Returns the line from the first "key: " up to its newline, without the newline, or "<missing>";
// for a last line with no newline, find gives npos and substr takes the rest. It can also match
// the tail of a longer key that ends the same way.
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
    // Only the prefix is checked: the list starts with page 2, and the trailing space requires at
    // least one more entry.
    EXPECT_EQ(Line(run.out, "table definition page list").rfind("table definition page list: 2 ", 0), 0u);

    const CliRun forced = RunCli("info " + Quoted(TestDataPath("queryTestV2000.mdb")) + " --file-version 97");
    EXPECT_EQ(forced.exitCode, 0);
    // Forcing version 97 overrides the header: the file is read with 2048-byte pages instead of
    // 4096.
    EXPECT_EQ(Line(forced.out, "page size"), "page size: 2048");
}

TEST(CliInfo, SizesOfAFileBeyondFourGiB)
{
    // A copy padded with a tail that was never written (a hole of a sparse file, no disk
    // space): 4 GiB + 43 pages + 100 bytes; the odd bytes lie after the last whole page, as the
    // header at offset 0 says.
    const Image original = ReadWholeFile(TestDataPath("queryTestV2000.mdb"));
    const std::string path = WriteTempFile(original);
    // The original is 43 × 4096 = 176128 bytes, so length = 4294967296 + 176128 + 100 =
    // 4295143524; page count is 4294967296 / 4096 = 1048576 plus 43, which gives 1048619, with the
    // 100 odd bytes not counted.
    const uint64_t length = (uint64_t{1} << 32) + original.size() + 100;
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(length)), 0);
    const CliRun run = RunCli("info " + Quoted(path));
    const CliRun plain = RunCli("info " + Quoted(TestDataPath("queryTestV2000.mdb")));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Line(run.out, "file length"), "file length: 4295143524");
    EXPECT_EQ(Line(run.out, "page count"), "page count: 1048619");
    EXPECT_EQ(Line(run.out, "base offset"), "base offset: 0");
    // The padded file must give the same list as the original, so the added length brings no table
    // definitions.
    EXPECT_EQ(Line(run.out, "table definition page list"), Line(plain.out, "table definition page list"));
}

TEST(CliInfo, EncodedCopyReportsTheSameTableDefinitionPages)
{
    const Image plain = ReadWholeFile(TestDataPath("queryTestV2007.accdb"));
    const CliRun plainRun = RunCli("info " + Quoted(WriteTempFile(plain, ".accdb")));
    // Both copies get the .accdb suffix, so the encoding with key 0x12345678 is the only
    // difference between the two runs.
    const CliRun encodedRun = RunCli("info " + Quoted(WriteTempFile(EncodedJet4Copy(plain, 0x12345678u), ".accdb")));
    ASSERT_EQ(plainRun.exitCode, 0);
    ASSERT_EQ(encodedRun.exitCode, 0) << encodedRun.err;
    EXPECT_EQ(Line(encodedRun.out, "encoding key"), "encoding key: 0x12345678");
    EXPECT_EQ(Line(encodedRun.out, "encoded"), "encoded: yes");
    // Both the list and the pages must match the plain copy, and the key must show in hex.
    EXPECT_EQ(Line(encodedRun.out, "table definition page list"), Line(plainRun.out, "table definition page list"));
    EXPECT_EQ(Line(encodedRun.out, "table definition pages"), Line(plainRun.out, "table definition pages"));
}

TEST(CliInfo, NamesTheGenerationAsAccessDoes)
{
    // Header version byte at offset 20: 0 in Access 97 files (Jet 3), 1 in Access 2000 files
    // (Jet 4), 2 in Access 2007 .accdb files (the ACE 12 engine); see each file's header.
    const struct {
        const char* file;
        const char* generation;
        const char* fileVersion;
    } cases[] = {
        {"testV1997.mdb", "generation: Jet 3", "file version: 3"},
        {"queryTestV2000.mdb", "generation: Jet 4", "file version: 4"},
        {"queryTestV2007.accdb", "generation: ACE 12", "file version: 4"},
    };
    for (const auto& c : cases) {
        const CliRun run = RunCli("info " + Quoted(TestDataPath(c.file)));
        EXPECT_EQ(run.exitCode, 0) << c.file << run.err;
        EXPECT_EQ(Line(run.out, "generation"), c.generation) << c.file;
        // Access 2007 files report file version 4 like Access 2000 files; only the generation line
        // tells them apart.
        EXPECT_EQ(Line(run.out, "file version"), c.fileVersion) << c.file;
    }
}

TEST(CliInfo, TakesTheScanOptionsButNotHideDeleted)
{
    const std::string file = Quoted(TestDataPath("queryTestV2000.mdb"));
    const CliRun plain = RunCli("info " + file);
    // These options are accepted by info but leave its output unchanged.
    const CliRun scanOptions = RunCli("info " + file + " --mode=Advanced --system-tables --file-version 2010");
    EXPECT_EQ(scanOptions.exitCode, 0) << scanOptions.err;
    EXPECT_EQ(scanOptions.out, plain.out);
    // --hide-deleted is refused as a usage error, with the reason in parentheses.
    const CliRun hidden = RunCli("info " + file + " --hide-deleted");
    EXPECT_EQ(hidden.exitCode, 2);
    EXPECT_EQ(hidden.err, "pagelens-cli: option '--hide-deleted' does not apply to info (it reads no rows)\n"
                          "Try 'pagelens-cli info --help' for more information.\n");
}

TEST(CliInfo, FailuresExitWithOneAndNameTheFile)
{
    const std::string missingPath = TestDataPath("no-such-file.mdb");
    const CliRun missing = RunCli("info " + Quoted(missingPath));
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "pagelens-cli: " + missingPath + ": no such file\n");
    EXPECT_TRUE(missing.out.empty());
    // An empty path still reaches the file check; the message leaves nothing between the two
    // colons.
    EXPECT_EQ(RunCli("info ''").err, "pagelens-cli: : no such file\n");

    const std::string path = WriteTempFile(ReadWholeFile(TestDataPath("queryTestV2000.mdb")));
    {
        // The holder keeps its lock until the end of this block; the run after the block must
        // succeed.
        CReadOnlyFile holder;  // the viewer's exclusive lock
        ASSERT_EQ(holder.Open(path), CReadOnlyFile::OpenResult::Ok);
        const CliRun held = RunCli("info " + Quoted(path));
        EXPECT_EQ(held.exitCode, 1);
        EXPECT_EQ(held.err, "pagelens-cli: " + path +
                                ": locked by another process (it holds an exclusive lock on the file, as the "
                                "Pagelens viewer does while the file is open in it)\n");
    }
    EXPECT_EQ(RunCli("info " + Quoted(path)).exitCode, 0) << "the lock went with the holder";

    // An Access header whose version byte names no known generation.
    const std::string unknownPath = WriteTempFile(BlankImage(4096, 3, 9));
    // Without --file-version this is a failure with exit 1 and a hint; the same file given
    // --file-version 2000 reads with exit 0.
    const CliRun detect = RunCli("info " + Quoted(unknownPath));
    EXPECT_EQ(detect.exitCode, 1);
    EXPECT_EQ(detect.err, "pagelens-cli: " + unknownPath +
                              ": an Access header of an unknown version (version byte 9); '--file-version 2000' "
                              "reads it as Jet 4\n");
    EXPECT_EQ(RunCli("info " + Quoted(unknownPath) + " --file-version 2000").exitCode, 0);
}

TEST(CliInfo, UsageErrorsExitWithTwo)
{
    const std::string file = Quoted(TestDataPath("queryTestV2000.mdb"));
    // In order: no command, no FILE, an unknown version, an option missing its value, an unknown
    // option, two files, an unknown command.
    for (const std::string& arguments : {std::string(""), std::string("info"), "info " + file + " --file-version 95",
                                         "info " + file + " --file-version", "info --bogus " + file,
                                         "info " + file + " " + file, std::string("nosuchcommand")})
        EXPECT_EQ(RunCli(arguments).exitCode, 2) << arguments;
    const CliRun help = RunCli("info --help");
    EXPECT_EQ(help.exitCode, 0);
    // info's help must mention --file-version.
    EXPECT_NE(help.out.find("--file-version"), std::string::npos);
}

}  // namespace
