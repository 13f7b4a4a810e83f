#include <gtest/gtest.h>

#include <stdexcept>

#include "reader/SelectReader.h"
#include "tests/support/TestData.h"

TEST(Smoke, OpensAndScansBundledJet4File)
{
    CReadOnlyFile probe;
    ASSERT_EQ(probe.Open(TestDataPath("queryTestV2000.mdb")), CReadOnlyFile::OpenResult::Ok);
    auto selected = SelectReader(probe, VERSION_AUTO_DETECT);
    probe.Close();
    ASSERT_TRUE(selected.reader);
    EXPECT_EQ(selected.fileVersion, 4);
    ASSERT_TRUE(selected.reader->OpenFile(TestDataPath("queryTestV2000.mdb")));
    auto pages = selected.reader->ScanAllPages();
    ASSERT_TRUE(pages);
    ASSERT_FALSE(pages->empty());
    EXPECT_EQ(pages->front(), 2);
}

// The reader locks what it opens, so tests that ctest runs side by side must never share a
// file: the test-data helper hands out private copies only and refuses the bundled folder.
TEST(Smoke, TestDataIsHandedOutAsPrivateCopiesOnly)
{
    const std::string bundled = std::string(PAGELENS_TEST_DATA);
    for (const char* name : {"", ".", "./", "../data", "/etc/hostname", "expected/.."})
        EXPECT_THROW(TestDataPath(name), std::invalid_argument) << "'" << name << "'";
    for (const char* name : {"testV1997.mdb", "expected", "expected/index.tsv"}) {
        const std::string path = TestDataPath(name);
        EXPECT_NE(path.rfind(bundled, 0), 0u) << path;
    }
    EXPECT_EQ(ReadWholeFile(TestDataPath("expected/index.tsv")), ReadWholeFile(TestDataPath("expected") + "/index.tsv"));
    const std::vector<std::string> files = BundledDatabaseFiles();
    EXPECT_GE(files.size(), 21u);
    for (const std::string& name : files)
        EXPECT_EQ(ReadWholeFile(TestDataPath(name)).size() % 2048, 0u) << name;
}
