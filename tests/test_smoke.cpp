#include <gtest/gtest.h>

#include "SelectReader.h"
#include "TestData.h"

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
