// pagelens-cli with files encrypted with a password: where the password comes from (a file,
// standard input, the environment, a prompt without echo), the refusals without it and with
// a wrong one, info without a password, the unencrypted export, and that the password shows
// in no output, no message, no log and no file written.

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/CliRun.h"
#include "tests/support/EncryptedFiles.h"
#include "tests/support/SqliteQuery.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestData.h"

namespace {

// Runs the front end as `input env -u PAGELENS_PASSWORD assignments CLI arguments`: the
// caller's PAGELENS_PASSWORD never counts, `assignments` may set it, and standard input is
// /dev/null unless `input` pipes something in.
CliRun RunCliWith(const std::string& input, const std::string& assignments, const std::string& arguments)
{
    const std::string errPath = WriteTempFile({}, ".txt");
    CliRun run = RunShellCommand(input + " env -u PAGELENS_PASSWORD " + assignments + " '" + PAGELENS_CLI + "' " +
                                 arguments + (input.empty() ? " </dev/null" : "") + " 2>'" + errPath + "'");
    const auto err = ReadWholeFile(errPath);
    run.err.assign(err.begin(), err.end());
    return run;
}

std::string PasswordFile(const std::string& password)
{
    const std::string line = password + "\nsecond line\n";
    return WriteTempFile(std::vector<unsigned char>(line.begin(), line.end()), ".txt");
}

// True when the file holds `text` as UTF-8 or as UTF-16LE.
bool FileHolds(const std::string& path, const std::string& text)
{
    const auto bytes = ReadWholeFile(path);
    const std::string all(bytes.begin(), bytes.end());
    std::string utf16;
    for (char c : text)
        utf16 += std::string{c, '\0'};
    return all.find(text) != std::string::npos || all.find(utf16) != std::string::npos;
}

// Runs the front end on a terminal (a pseudo-terminal), answers its prompt with `password`
// once the prompt has been shown, and returns everything the terminal showed.
std::string RunOnTerminal(const std::string& arguments, const std::string& password, int& exitCode)
{
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        ::unsetenv("PAGELENS_PASSWORD");
        ::execl("/bin/sh", "sh", "-c", (std::string("exec '") + PAGELENS_CLI + "' " + arguments).c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::string shown;
    bool answered = false;
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 20000) <= 0)
            break;
        char chunk[512];
        const ssize_t n = ::read(master, chunk, sizeof chunk);
        if (n <= 0)
            break;
        shown.append(chunk, static_cast<size_t>(n));
        if (!answered && shown.find("Password for ") != std::string::npos && shown.back() == ' ') {
            const std::string line = password + "\n";
            EXPECT_EQ(::write(master, line.data(), line.size()), static_cast<ssize_t>(line.size()));
            answered = true;
        }
    }
    ::close(master);
    int status = 0;
    ::waitpid(pid, &status, 0);
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return shown;
}

}  // namespace

TEST(CliEncrypted, EachWayOfGivingThePasswordAndTheRefusals)
{
    for (const EncryptedFixture& f : EncryptedFixtures()) {
        SCOPED_TRACE(f.file);
        const std::string path = EncryptedFixturePath(f);
        const std::string records = "records " + Quoted(path) + " " + f.table;
        const std::string pw = f.password;
        struct Way {
            const char* name;
            std::string input;
            std::string assignments;
            std::string options;
        };
        const Way ways[] = {
            {"--password-file FILE", "", "", " --password-file " + Quoted(PasswordFile(pw))},
            {"--password-file -", "printf '%s\\n' '" + pw + "' |", "", " --password-file -"},
            {"PAGELENS_PASSWORD", "", "PAGELENS_PASSWORD='" + pw + "'", ""},
            // The file comes before the environment.
            {"both", "", "PAGELENS_PASSWORD=wrong", " --password-file=" + Quoted(PasswordFile(pw))},
        };
        for (const Way& way : ways) {
            const CliRun run = RunCliWith(way.input, way.assignments, records + way.options);
            EXPECT_EQ(run.exitCode, 0) << way.name << ": " << run.err;
            EXPECT_EQ(run.out.substr(run.out.find('\n') + 1, std::strlen(f.firstRow)), f.firstRow) << way.name;
            EXPECT_EQ(run.err.find(pw), std::string::npos) << way.name << ": " << run.err;
        }

        const CliRun missing = RunCliWith("", "", records);
        EXPECT_EQ(missing.exitCode, 1);
        EXPECT_TRUE(missing.out.empty());
        EXPECT_EQ(missing.err, "pagelens-cli: " + path +
                                   ": the file is encrypted with a password; give it with --password-file or "
                                   "PAGELENS_PASSWORD\n");
        const CliRun wrong = RunCliWith("", "PAGELENS_PASSWORD=W-r-o-n-g", records);
        EXPECT_EQ(wrong.exitCode, 1);
        EXPECT_TRUE(wrong.out.empty());
        EXPECT_EQ(wrong.err, "pagelens-cli: " + path + ": the password is not correct\n");

        // info tells the encryption without a password, and scans the pages with it.
        const CliRun info = RunCliWith("", "", "info " + Quoted(path));
        EXPECT_EQ(info.exitCode, 0) << info.err;
        EXPECT_NE(info.out.find(std::string("encryption: ") + f.encryption + "\n"), std::string::npos) << info.out;
        const CliRun scanned = RunCliWith("", "PAGELENS_PASSWORD='" + pw + "'", "info " + Quoted(path));
        EXPECT_NE(scanned.out.find("table definition page list: 2 "), std::string::npos) << scanned.out;
    }
    const CliRun noFile = RunCliWith("", "", "tables " + Quoted(EncryptedFixturePath(EncryptedFixtures()[0])) +
                                                 " --password-file /no/such/password");
    EXPECT_EQ(noFile.exitCode, 1);
    EXPECT_NE(noFile.err.find("cannot read the password file /no/such/password"), std::string::npos) << noFile.err;
}

TEST(CliEncrypted, PromptOnATerminalDoesNotEcho)
{
    const EncryptedFixture& f = EncryptedFixtures().front();
    const std::string path = EncryptedFixturePath(f);
    int exitCode = -1;
    const std::string shown = RunOnTerminal("tables " + Quoted(path), f.password, exitCode);
    EXPECT_EQ(exitCode, 0) << shown;
    EXPECT_NE(shown.find("Password for " + path + ": "), std::string::npos) << shown;
    EXPECT_NE(shown.find(f.table), std::string::npos) << shown;
    EXPECT_EQ(shown.find(f.password), std::string::npos) << shown;
}

TEST(CliEncrypted, ExportIsUnencryptedAndNoWrittenFileHoldsThePassword)
{
    // A password that no other text of the run would hold by chance.
    const EncryptedFixture& f = EncryptedFixtures()[1];
    const std::string path = EncryptedFixturePath(f);
    const CTempFolder folder("pagelens-encrypted-export");
    const std::string out = folder / "saved.sqlite";
    const std::string log = folder / "scan.txt";
    const std::string env = std::string("PAGELENS_PASSWORD='") + f.password + "'";
    const CliRun save = RunCliWith("", env, "export " + Quoted(path) + " " + Quoted(out));
    ASSERT_EQ(save.exitCode, 0) << save.err;
    // A plain SQLite database that any reader opens, with the rows of the encrypted file.
    EXPECT_EQ(QueryNumber(out, std::string("SELECT COUNT(*) FROM \"") + f.table + "\"") > 0, true);
    const CliRun scan = RunCliWith("", env, "scan " + Quoted(path) + " --save-log " + Quoted(log));
    ASSERT_EQ(scan.exitCode, 0) << scan.err;
    for (const std::string& written : {out, log}) {
        EXPECT_FALSE(FileHolds(written, f.password)) << written;
    }
    for (const CliRun& run : {save, scan}) {
        EXPECT_EQ(run.out.find(f.password), std::string::npos);
        EXPECT_EQ(run.err.find(f.password), std::string::npos);
    }
    EXPECT_NE(RunCliWith("", "", "export --help").out.find("written unencrypted"), std::string::npos);
}
