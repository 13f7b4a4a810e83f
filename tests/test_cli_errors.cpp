// pagelens-cli: errors that name the file and the cause, one-line usage errors, and the
// conventions of its options (--version, --option=value, --, values in any case).

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "tests/support/CliRun.h"
#include "tests/support/TestData.h"

namespace {

// Copies each char of text into one unsigned byte, so "Apples" gives six bytes, the form
// WriteTempFile takes.
std::vector<unsigned char> Bytes(const std::string& text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

TEST(CliErrors, FilesThatCannotBeReadAreNamedWithTheCause)
{
    // The empty .txt file is written only to find the temporary folder; that folder then serves as
    // the directory case and as the parent of the paths that do not exist.
    const std::string folder = std::filesystem::path(WriteTempFile({}, ".txt")).parent_path().string();
    const std::string missing = folder + "/no-such-file.mdb";
    // The .mdb suffix on every file shows the cause comes from the content, not the name: the
    // expected cause quotes the text before the first newline, "Name,Amount".
    const std::string text = WriteTempFile(Bytes("Name,Amount\nApples,3\n"), ".mdb");
    const std::string empty = WriteTempFile({}, ".mdb");
    // For content that does not start with text, the expected cause lists the first eight bytes as
    // two-digit uppercase hex and then "...", so the last four bytes never appear in it.
    const std::string binary = WriteTempFile({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 0x0D}, ".mdb");
    const struct {
        std::string path;
        std::string cause;
    } cases[] = {
        {folder, "is a directory"},
        {missing, "no such file"},
        {folder + "/no-such-folder/x.mdb", "no such file"},
        {text, "not an Access database (it begins with text \"Name,Amount\")"},
        {empty, "not an Access database (the file is empty)"},
        {binary, "not an Access database (it begins with the bytes 89 50 4E 47 0D 0A 1A 0A ...)"},
    };
    for (const auto& c : cases) {
        // Each case runs through three commands, so the message must not depend on the command;
        // records also needs a table name, so " Table1" is added for it alone.
        for (const std::string command : {"tables", "records", "info"}) {
            const std::string table = command == "records" ? " Table1" : "";
            const CliRun run = RunCli(command + " " + Quoted(c.path) + table);
            EXPECT_EQ(run.exitCode, 1) << command << " " << c.path;
            // One line: the program name, the path exactly as given, then the cause; the directory
            // case passes the folder with no trailing slash.
            EXPECT_EQ(run.err, "pagelens-cli: " + c.path + ": " + c.cause + "\n") << command;
            // On failure standard output stays empty; everything goes to standard error.
            EXPECT_TRUE(run.out.empty()) << command;
        }
    }
}

TEST(CliErrors, UnreadableFileIsPermissionDenied)
{
    // Skipped for the superuser, since mode bits do not stop it and the run would succeed.
    if (geteuid() == 0)
        GTEST_SKIP() << "the superuser reads every file";
    // A copy of a sound database, so the mode bits set next are the only reason to fail;
    // perms::none clears every read, write and execute bit.
    const std::string path = WriteTempFile(ReadWholeFile(TestDataPath("queryTestV2000.mdb")));
    std::filesystem::permissions(path, std::filesystem::perms::none);
    const CliRun run = RunCli("tables " + Quoted(path));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "pagelens-cli: " + path + ": permission denied\n");
}

TEST(CliErrors, UsageErrorsAreOneLineAndWhereTheHelpIs)
{
    // The hint that follows ends with the command name plus a space, or with no name at all.
    const std::string file = Quoted(TestDataPath("queryTestV2000.mdb"));
    const struct {
        std::string arguments;
        std::string problem;
        // Empty where no command is known yet; the hint then points to the general help.
        std::string command;
    } cases[] = {
        {"", "missing command", ""},
        {"nosuchcommand", "unknown command 'nosuchcommand'", ""},
        {"--bogus", "unknown option '--bogus' (a command comes first)", ""},
        {"tables", "missing FILE", "tables"},
        {"records " + file, "missing TABLE", "records"},
        {"sql " + file, "missing QUERY", "sql"},
        {"tables " + file + " " + file, "unexpected argument '" + TestDataPath("queryTestV2000.mdb") + "'", "tables"},
        {"tables " + file + " --bogus", "unknown option '--bogus'", "tables"},
        {"tables " + file + " --format csv", "option '--format' does not apply to tables", "tables"},
        {"tree " + file + " --mode", "option '--mode' needs a value", "tree"},
        {"tree " + file + " --system-tables=yes", "option '--system-tables' takes no value", "tree"},
        {"tree " + file + " --mode sideways", "unknown mode 'sideways' (standard or advanced)", "tree"},
        {"info " + file + " --file-version 95",
         "unknown file version '95' (auto, 97, 2000, 2003, 2007, 2010, 2013, 2016 or 2019)", "info"},
        {"records " + file + " Table1 --format xml", "unknown format 'xml' (csv, tsv or json)", "records"},
        {"scan " + file + " --save-log=", "option '--save-log' needs a file name", "scan"},
    };
    for (const auto& c : cases) {
        const CliRun run = RunCli(c.arguments);
        // Usage errors exit with 2; file errors in the test above exit with 1.
        EXPECT_EQ(run.exitCode, 2) << c.arguments;
        // For "tables" the second line is "Try 'pagelens-cli tables --help' ..."; for an empty
        // command the conditional space is left out, giving "Try 'pagelens-cli --help' ...".
        EXPECT_EQ(run.err, "pagelens-cli: " + c.problem + "\nTry 'pagelens-cli " + c.command +
                               (c.command.empty() ? "" : " ") + "--help' for more information.\n")
            << c.arguments;
        EXPECT_TRUE(run.out.empty()) << c.arguments;
    }
}

TEST(CliErrors, VersionAndHelp)
{
    // The project's version (CMakeLists.txt) and the product name of the About box.
    for (const std::string arguments : {"--version", "tables --version", "records --version"}) {
        const CliRun run = RunCli(arguments);
        EXPECT_EQ(run.exitCode, 0) << arguments;
        // --version exits with 0 and prints the same single line whether it stands alone or
        // follows a command.
        EXPECT_EQ(run.out, "pagelens-cli (Veltra Pagelens) 20.0\n") << arguments;
    }
    for (const std::string command : {"info", "tables", "records", "sql", "tree", "scan"}) {
        const CliRun help = RunCli(command + " --help");
        EXPECT_EQ(help.exitCode, 0) << command;
        // rfind from position 0 can only match at the start, so the help must begin with this
        // command's usage line taking FILE.
        EXPECT_EQ(help.out.rfind("Usage: pagelens-cli " + command + " FILE", 0), 0u) << command;
        EXPECT_NE(help.out.find("2019"), std::string::npos) << command << ": the versions read as Jet 4";
        // Help speaks of tables, rows and columns, not of clicks and grid lines.
        EXPECT_EQ(help.out.find("click"), std::string::npos) << command;
        EXPECT_EQ(help.out.find("grid"), std::string::npos) << command;
    }
    const CliRun general = RunCli("--help");
    EXPECT_EQ(general.exitCode, 0);
    // Each command must appear indented by two spaces and followed by a space, so the name inside
    // another word does not count.
    for (const std::string command : {"info", "tables", "records", "sql", "tree", "scan"})
        EXPECT_NE(general.out.find("  " + command + " "), std::string::npos) << command;
}

TEST(CliErrors, OptionConventions)
{
    const std::string file = Quoted(TestDataPath("queryTestV2000.mdb"));
    const CliRun plain = RunCli("tables " + file);
    // ASSERT, not EXPECT: every comparison below uses plain.out as the reference.
    ASSERT_EQ(plain.exitCode, 0) << plain.err;

    // Values in any case, '--option=value', and every Access version from 2000 on read as Jet 4.
    for (const std::string options :
         {"--mode Standard", "--mode=STANDARD", "--file-version AUTO", "--file-version=2000", "--file-version 2003",
          "--file-version 2007", "--file-version 2010", "--file-version 2013", "--file-version 2016",
          "--file-version 2019"}) {
        // Each spelling must match the plain run byte for byte, so letter case in values and the
        // '=' form change nothing.
        const CliRun run = RunCli("tables " + file + " " + options);
        EXPECT_EQ(run.exitCode, 0) << options << run.err;
        EXPECT_EQ(run.out, plain.out) << options;
    }
    const CliRun advanced = RunCli("tables " + file + " --mode=ADVANCED");
    EXPECT_EQ(advanced.exitCode, 0);
    // Advanced output begins with "Table ", where the standard listing begins with a table name.
    EXPECT_EQ(advanced.out.rfind("Table ", 0), 0u) << "advanced mode names tables by page";

    // '--' ends the options: a file whose name begins with '-'.
    const std::string folder = std::filesystem::path(WriteTempFile({}, ".txt")).parent_path().string();
    const std::string dashed = folder + "/-dashed.mdb";
    std::filesystem::copy_file(TestDataPath("queryTestV2000.mdb"), dashed,
                               std::filesystem::copy_options::overwrite_existing);
    const std::string here = std::filesystem::current_path().string();
    // The working directory is changed so the bare name "-dashed.mdb" is found relative to it; it
    // is restored and the copy removed before any check runs.
    std::filesystem::current_path(folder);
    const CliRun ended = RunCli("tables -- -dashed.mdb");
    const CliRun notEnded = RunCli("tables -dashed.mdb");
    std::filesystem::current_path(here);
    std::filesystem::remove(dashed);
    EXPECT_EQ(ended.exitCode, 0) << ended.err;
    EXPECT_EQ(ended.out, plain.out);
    // Without '--', "-dashed.mdb" is taken as an option and the run is a usage error.
    EXPECT_EQ(notEnded.exitCode, 2);
}

}  // namespace
