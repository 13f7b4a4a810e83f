// The application objects in a save: the tables pagelens_objects and pagelens_modules of a
// SQLite database and of an SQL script, and vba/ in a CSV folder; a file without objects
// gets none of them.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/ScanSession.h"
#include "tests/support/SqliteQuery.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestData.h"

namespace {

// DemoModule as the file stores it (the lines Access exported, after its VB_Name line).
const std::string kDemoModule = "Attribute VB_Name = \"DemoModule\"\nOption Compare Database\nOption Explicit\n\n"
                                "Public Function DemoHello()\nDebug.Print \"Hello world.\"\nEnd Function\n";

// Reads the whole file as bytes and returns them unchanged as a string, so the comparisons below
// are byte for byte.
std::string FileText(const std::string& path)
{
    const auto bytes = ReadWholeFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// A new CRecoveredDataExport is built on the session's core for each call, so one scanned session
// can be saved several times in different formats, as both tests do.
ExportResult Save(CScanSession& session, const std::string& out, ExportFormat format)
{
    ExportRequest request;
    request.outPath = out;
    request.format = format;
    CRecoveredDataExport save(session.core);
    return save.SaveDatabase(request);
}

TEST(ExportObjects, SqliteAndScriptGetTheObjectAndModuleTables)
{
    CScanSession session(TestDataPath("vba/vcs-integration_demo.accdb"));
    ASSERT_TRUE(session.accepted);
    const CTempFolder folder;
    ASSERT_EQ(Save(session, folder / "out.sqlite", ExportFormat::Sqlite), ExportResult::Done);
    CSqliteFile db(folder / "out.sqlite");
    // Each value in a query result starts with its SQLite type letter, "T" for text, which is why
    // every expected value carries a leading T.
    EXPECT_EQ(db.Query("SELECT kind, name, created, modified FROM pagelens_objects"),
              (SqlRows{{"Tform", "Tpeople", "T2013-04-04 22:23:52", "T2013-04-04 22:23:52"},
                       {"Treport", "Tpeople", "T2013-04-04 22:23:53", "T2013-04-04 22:23:53"},
                       {"Tmacro", "Tdemo_macro", "T2013-04-04 22:23:53", "T2013-04-04 22:23:53"},
                       {"Tmodule", "TDemoModule", "T2013-04-04 21:16:03", "T2013-04-04 21:16:03"}}));
    // The module's source is compared whole, its Attribute VB_Name line included, exactly as
    // kDemoModule holds it.
    EXPECT_EQ(db.Query("SELECT name, kind, source FROM pagelens_modules"),
              (SqlRows{{"TDemoModule", "Tprocedural", "T" + kDemoModule}}));

    ASSERT_EQ(Save(session, folder / "out.sql", ExportFormat::SqlScript), ExportResult::Done);
    const std::string script = FileText(folder / "out.sql");
    EXPECT_NE(script.find("CREATE TABLE \"pagelens_modules\""), std::string::npos);
    EXPECT_NE(script.find("COPY \"pagelens_objects\" (\"kind\", \"name\", \"created\", \"modified\") FROM stdin;\n"),
              std::string::npos);
    // In COPY's text format a row begins after a newline and its fields are separated by tabs, so
    // this finds the DemoModule row with kind "module" in its first field.
    EXPECT_NE(script.find("\nmodule\tDemoModule\t"), std::string::npos);
}

TEST(ExportObjects, CsvFolderGetsVbaAndPlainFilesGetNothing)
{
    CScanSession session(TestDataPath("vba/vcs-integration_demo.accdb"));
    ASSERT_TRUE(session.accepted);
    const CTempFolder folder;
    ASSERT_EQ(Save(session, folder / "csv", ExportFormat::Csv), ExportResult::Done);
    // The .bas file holds the same text as the module's source column of the SQLite save.
    EXPECT_EQ(FileText(folder / "csv/vba/DemoModule.bas"), kDemoModule);
    EXPECT_TRUE(std::filesystem::exists(folder / "csv/vba/project.json"));
    // A CSV folder keeps the objects only under vba/ and writes no table file for them.
    EXPECT_FALSE(std::filesystem::exists(folder / "csv/pagelens_objects.csv"));

    CScanSession plain(TestDataPath("indexTestV2000.mdb"));
    ASSERT_TRUE(plain.accepted);
    ASSERT_EQ(Save(plain, folder / "plain.sqlite", ExportFormat::Sqlite), ExportResult::Done);
    CSqliteFile db(folder / "plain.sqlite");
    // The LIKE patterns match any name that begins with either table's name, so any table or index
    // named after them counts, not only the exact tables.
    EXPECT_EQ(db.Number("SELECT count(*) FROM sqlite_master WHERE name LIKE 'pagelens_objects%' OR name LIKE "
                              "'pagelens_modules%'"),
              0);
    // The same plain session is saved a second time, as CSV, to check that no vba folder appears.
    ASSERT_EQ(Save(plain, folder / "plain", ExportFormat::Csv), ExportResult::Done);
    EXPECT_FALSE(std::filesystem::exists(folder / "plain/vba"));
}

}  // namespace
