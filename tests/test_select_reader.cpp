// Choosing the reader from the file header, and opening the database file read-only with
// exclusive access.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>

#include "tests/support/PageImages.h"
#include "reader/SelectReader.h"
#include "tests/support/TestData.h"

namespace {

struct HeaderCase {
    const char* name;
    size_t size;
    int byte1024;  // -1: leave the file without that byte
    uint8_t version;
    int choice;
    int generation;  // 0: detection fails
};

// A header that begins as an Access header does, with the case's version byte.
Image HeaderImage(const HeaderCase& c)
{
    // The image starts as c.size zero bytes. The lead is copied only as far as the file reaches,
    // so the 10-byte case keeps half of it. sizeof kLead counts the closing NUL: 4 + 15 + 1 = 20
    // bytes land at offsets 0 to 19, and the version byte follows at offset 20.
    Image image(c.size, 0);
    static const char kLead[] = "\0\1\0\0Standard Jet DB";
    for (size_t i = 0; i < sizeof kLead && i < c.size; ++i)
        image[i] = static_cast<unsigned char>(kLead[i]);
    if (c.size > 20)
        image[20] = c.version;
    // A byte1024 of -1 leaves offset 1024 zero. A file of 1024 bytes or fewer has no offset 1024
    // at all, which is what the FileWithoutByte1024 case relies on.
    if (c.byte1024 >= 0 && c.size > 1024)
        image[1024] = static_cast<unsigned char>(c.byte1024);
    // A distinctive value at offset 62 lets the test check that the reader's encoding key comes
    // from those four bytes.
    SetU32(image, 62, 0x12345678u);
    return image;
}

// gtest calls this overload to print a parameter, so failures show the case name instead of a raw
// dump of the struct.
void PrintTo(const HeaderCase& c, std::ostream* out)
{
    *out << c.name;
}

class SelectReaderCases : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(SelectReaderCases, ChoosesTheReaderFromTheHeaderOrTheChoice)
{
    const HeaderCase& c = GetParam();
    CReadOnlyFile probe;
    // Even the 10-byte file must open; the choice is made from whatever header the probe can read.
    ASSERT_EQ(probe.Open(WriteTempFile(HeaderImage(c))), CReadOnlyFile::OpenResult::Ok);
    SelectReaderResult result = SelectReader(probe, c.choice);
    // A generation of 0 expects no reader, a file version of 0 and the exact message text shown to
    // the user.
    if (c.generation == 0) {
        EXPECT_EQ(result.reader, nullptr);
        EXPECT_EQ(result.fileVersion, 0);
        EXPECT_EQ(result.message,
                  u"Auto detect option failed,Please select file version manually to continue the repair process.");
        return;
    }
    ASSERT_NE(result.reader, nullptr);
    EXPECT_TRUE(result.message.empty());
    EXPECT_EQ(result.fileVersion, c.generation);
    EXPECT_EQ(result.reader->Generation(), c.generation);
    // Generation 3 readers use 2048-byte pages; generation 4 readers use 4096-byte pages.
    EXPECT_EQ(result.reader->PageSize(), c.generation == 3 ? 2048u : 4096u);
    // Only files long enough to hold all of offsets 62 to 65 are checked for the key.
    if (c.size >= 66) {
        EXPECT_EQ(result.reader->m_nEncodingKey, 0x12345678u);
    }
}

// With auto-detect, version byte 0 gives generation 3 and 1 to 6 give generation 4. Version 7 or
// above, a nonzero byte at 1024, or a file too short to hold offset 1024 fail. A forced choice
// sets the generation whatever the header holds.
const HeaderCase kHeaderCases[] = {
    {"ShortFileFailsAutoDetect", 1000, -1, 1, VERSION_AUTO_DETECT, 0},
    {"FileWithoutByte1024FailsAutoDetect", 1024, -1, 0, VERSION_AUTO_DETECT, 0},
    {"ShortFileForcedToAccess97", 1000, -1, 1, VERSION_ACCESS_97, 3},
    {"ShortFileForcedToAccess2000", 1000, -1, 0, VERSION_ACCESS_2000, 4},
    {"TinyFileForcedToAccess2000", 10, -1, 0, VERSION_ACCESS_2000, 4},
    {"Version0IsJet3", 8192, 0, 0, VERSION_AUTO_DETECT, 3},
    {"Version1IsJet4", 8192, 0, 1, VERSION_AUTO_DETECT, 4},
    {"Version2IsJet4", 8192, 0, 2, VERSION_AUTO_DETECT, 4},
    {"Version3IsAce14", 8192, 0, 3, VERSION_AUTO_DETECT, 4},
    {"Version4IsAce15", 8192, 0, 4, VERSION_AUTO_DETECT, 4},
    {"Version5IsAce16", 8192, 0, 5, VERSION_AUTO_DETECT, 4},
    {"Version6IsAce17", 8192, 0, 6, VERSION_AUTO_DETECT, 4},
    {"Version7Fails", 8192, 0, 7, VERSION_AUTO_DETECT, 0},
    {"Version255Fails", 8192, 0, 0xFF, VERSION_AUTO_DETECT, 0},
    {"NonzeroByte1024Fails", 8192, 1, 1, VERSION_AUTO_DETECT, 0},
    {"Access97ForcedOnJet4Header", 8192, 0, 1, VERSION_ACCESS_97, 3},
    {"Access2000ForcedOnJet3Header", 8192, 0, 0, VERSION_ACCESS_2000, 4},
    {"ForcedVersionIgnoresBadHeader", 8192, 7, 9, VERSION_ACCESS_97, 3},
};

// The case name becomes the test-name suffix through the fourth INSTANTIATE argument.
INSTANTIATE_TEST_SUITE_P(Header, SelectReaderCases, ::testing::ValuesIn(kHeaderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SelectReader, DetectsTheBundledFilesOfBothGenerations)
{
    // The expected generation is 3 only for the file whose name contains 1997. None of these files
    // is encoded, so each key equals PLAIN_KEY_MASK.
    for (const char* name : {"testV1997.mdb", "queryTestV2000.mdb", "testV2007.accdb"}) {
        auto reader = OpenReader(TestDataPath(name));
        ASSERT_NE(reader, nullptr) << name;
        EXPECT_EQ(reader->Generation(), std::string(name).find("1997") != std::string::npos ? 3 : 4) << name;
        EXPECT_EQ(reader->m_nEncodingKey, PLAIN_KEY_MASK) << name;
        EXPECT_FALSE(reader->IsEncoded()) << name;
    }
}

TEST(OpenFile, OpensReadOnlyAndClosedOnExec)
{
    auto reader = OpenReader(TestDataPath("queryTestV2000.mdb"));
    ASSERT_NE(reader, nullptr);
    const int fd = reader->File().Descriptor();
    ASSERT_GE(fd, 0);
    // Reading the descriptor flags directly shows the access mode is read-only and FD_CLOEXEC is
    // set.
    EXPECT_EQ(fcntl(fd, F_GETFL) & O_ACCMODE, O_RDONLY);
    EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
}

TEST(OpenFile, SecondOpenOfALockedFileIsInUse)
{
    // The test works on a private temporary copy so its lock touches no file another test opens.
    const std::string path = WriteTempFile(ReadWholeFile(TestDataPath("queryTestV2000.mdb")));
    auto first = OpenReader(path);
    ASSERT_NE(first, nullptr);

    // While the first reader holds the file, a plain open reports InUse, and OpenReader returns
    // null even with the version forced.
    CReadOnlyFile second;
    EXPECT_EQ(second.Open(path), CReadOnlyFile::OpenResult::InUse);
    auto other = OpenReader(path, VERSION_ACCESS_2000);
    EXPECT_EQ(other, nullptr);

    // The lock works both ways: after the first closes, the second can open; the first cannot
    // reopen until the second closes.
    first->CloseFile();
    EXPECT_EQ(second.Open(path), CReadOnlyFile::OpenResult::Ok);
    EXPECT_FALSE(first->OpenFile(path));
    second.Close();
    EXPECT_TRUE(first->OpenFile(path));
}

TEST(OpenFile, TellsAMissingNameFromAnUnreadableOne)
{
    CReadOnlyFile file;
    // Both the empty name and an absent file report NotFound. An existing directory reports
    // Failed. No failed open leaves the file open.
    EXPECT_EQ(file.Open(""), CReadOnlyFile::OpenResult::NotFound);
    EXPECT_EQ(file.Open(TestDataPath("no-such-file.mdb")), CReadOnlyFile::OpenResult::NotFound);
    EXPECT_EQ(file.Open(std::filesystem::temp_directory_path().string()), CReadOnlyFile::OpenResult::Failed);
    EXPECT_FALSE(file.IsOpen());
}

}  // namespace
