// pagelens-cli objects and vba, run as a user runs them.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/CliRun.h"
#include "tests/support/TempFolder.h"

namespace {

const std::string kDemo = "vba/vcs-integration_demo.accdb";
// DemoModule as Access exported it (its code lines; the stored text adds the VB_Name line).
const std::string kDemoModule = "Attribute VB_Name = \"DemoModule\"\nOption Compare Database\nOption Explicit\n\n"
                                "Public Function DemoHello()\nDebug.Print \"Hello world.\"\nEnd Function\n";

std::string FileText(const std::string& path)
{
    const auto bytes = ReadWholeFile(path);
    return std::string(bytes.begin(), bytes.end());
}

TEST(CliObjects, TextAndJsonListTheObjects)
{
    const std::string file = Quoted(TestDataPath(kDemo));
    const CliRun text = RunCli("objects " + file);
    ASSERT_EQ(text.exitCode, 0) << text.err;
    // The file's form, report, macro and module, with the dates of their catalog rows.
    EXPECT_EQ(text.out, "form\tpeople\t2013-04-04 22:23:52\t2013-04-04 22:23:52\n"
                        "report\tpeople\t2013-04-04 22:23:53\t2013-04-04 22:23:53\n"
                        "macro\tdemo_macro\t2013-04-04 22:23:53\t2013-04-04 22:23:53\n"
                        "module\tDemoModule\t2013-04-04 21:16:03\t2013-04-04 21:16:03\n");
    const CliRun json = RunCli("objects " + file + " --format json");
    ASSERT_EQ(json.exitCode, 0) << json.err;
    EXPECT_NE(json.out.find("{\"kind\": \"module\", \"name\": \"DemoModule\", \"created\": \"2013-04-04 21:16:03\", "
                            "\"modified\": \"2013-04-04 21:16:03\", \"deleted\": false}"),
              std::string::npos)
        << json.out;
    EXPECT_EQ(json.out.front(), '[');
    EXPECT_EQ(RunCli("objects " + file + " --format xml").exitCode, 2);
}

TEST(CliVba, WritesModulesAndProject)
{
    const CTempFolder folder;
    const std::string file = Quoted(TestDataPath(kDemo));
    const CliRun run = RunCli("vba " + file + " " + Quoted(folder / "out"));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(FileText(folder / "out/DemoModule.bas"), kDemoModule);
    const std::string project = FileText(folder / "out/project.json");
    EXPECT_NE(project.find("\"project\": \"work\""), std::string::npos) << project;
    EXPECT_NE(project.find("\"kind\": \"procedural\""), std::string::npos) << project;
    EXPECT_NE(project.find("\"throughDir\": true"), std::string::npos) << project;

    // An existing OUT stays unless --force; --crlf gives CR LF line ends.
    EXPECT_EQ(RunCli("vba " + file + " " + Quoted(folder / "out") + " --crlf").exitCode, 1);
    ASSERT_EQ(RunCli("vba " + file + " " + Quoted(folder / "out") + " --crlf --force").exitCode, 0);
    std::string crlf;
    for (char c : kDemoModule)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(FileText(folder / "out/DemoModule.bas"), crlf);
}

TEST(CliVba, JsonDocumentAndFilesWithoutProject)
{
    const CliRun json = RunCli("vba " + Quoted(TestDataPath(kDemo)) + " --format json");
    ASSERT_EQ(json.exitCode, 0) << json.err;
    EXPECT_NE(json.out.find("\"source\": \"Attribute VB_Name = \\\"DemoModule\\\"\\nOption Compare Database"),
              std::string::npos)
        << json.out;

    // Access 97: the modules are listed, their code is not decoded, and vba says so.
    const CTempFolder folder;
    const CliRun old = RunCli("vba " + Quoted(TestDataPath("testV1997.mdb")) + " " + Quoted(folder / "out"));
    EXPECT_EQ(old.exitCode, 1);
    EXPECT_NE(old.err.find("Access 97"), std::string::npos) << old.err;
    EXPECT_FALSE(std::filesystem::exists(folder / "out"));

    // Usage: OUT is needed without --format json, and refused with it.
    EXPECT_EQ(RunCli("vba " + Quoted(TestDataPath(kDemo))).exitCode, 2);
    EXPECT_EQ(RunCli("vba " + Quoted(TestDataPath(kDemo)) + " x --format json").exitCode, 2);
}

}  // namespace
