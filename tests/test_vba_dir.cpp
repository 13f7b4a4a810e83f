// The records of the "dir" stream: the project's code page, name and references and the
// modules, from a stream built record by record; a stream cut anywhere keeps what it names
// before the cut.

#include <gtest/gtest.h>

#include "tests/support/VbaImages.h"
#include "vba/DirStream.h"

namespace {

const std::vector<DirModuleImage> kModules = {
    {"Module1", "MODULE1", 1234, true},
    {"Form_Orders", "F123ABC", 77, false},
};

TEST(VbaDir, RecordsGiveProjectReferencesAndModules)
{
    const Bytes records = DirRecords(kModules, 932);
    const DirInfo info = ParseDirStream(records.data(), records.size());
    EXPECT_TRUE(info.complete) << info.problem;
    EXPECT_EQ(info.codePage, 932);
    EXPECT_EQ(info.projectName, "Proj");
    ASSERT_EQ(info.references.size(), 1u);
    EXPECT_EQ(info.references[0].name, "stdole");
    EXPECT_EQ(info.references[0].nameUnicode, u"stdole");
    EXPECT_EQ(info.references[0].libid.rfind("*\\G{00020430-", 0), 0u);
    EXPECT_EQ(info.declaredModules, 2);
    ASSERT_EQ(info.modules.size(), 2u);
    for (size_t i = 0; i < kModules.size(); ++i) {
        EXPECT_EQ(info.modules[i].name, kModules[i].name);
        EXPECT_EQ(info.modules[i].streamName, kModules[i].streamName);
        EXPECT_EQ(info.modules[i].streamNameUnicode, std::u16string(kModules[i].streamName.begin(), kModules[i].streamName.end()));
        EXPECT_EQ(info.modules[i].sourceOffset, kModules[i].offset);
        EXPECT_EQ(info.modules[i].type, kModules[i].procedural ? DirModuleType::Procedural : DirModuleType::Class);
    }
}

TEST(VbaDir, CutStreamKeepsTheRecordsBeforeTheCut)
{
    const Bytes records = DirRecords(kModules);
    const Bytes one = DirRecords({kModules[0]});
    // Where the second module's name record begins: the one-module stream without its end
    // record (6 bytes), less the count difference (none: both counts are 2 bytes).
    const size_t secondModule = one.size() - 6;
    for (size_t cut = 0; cut < records.size(); ++cut) {
        const DirInfo info = ParseDirStream(records.data(), cut);
        EXPECT_FALSE(info.complete) << cut;
        EXPECT_FALSE(info.problem.empty()) << cut;
        EXPECT_LE(info.modules.size(), cut > secondModule ? 2u : 1u) << cut;
    }
    // A record whose size runs past the end stops the reading there.
    Bytes bad = records;
    bad[5] = 0x7F;  // the high byte of SYSKIND's size
    const DirInfo info = ParseDirStream(bad.data(), bad.size());
    EXPECT_FALSE(info.complete);
    EXPECT_TRUE(info.modules.empty());
}

}  // namespace
