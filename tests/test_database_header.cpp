// What the header says about a file: the format by its version byte, the code page of its
// text, a file encrypted with a password and a file that is no Access database, and what
// the scan options dialog and the command line make of them.

#include <gtest/gtest.h>

#include <cstring>

#include "reader/DatabaseHeader.h"
#include "catalog/FrameCore.h"
#include "catalog/HeadlessUi.h"
#include "tests/support/PageImages.h"
#include "reader/Rc4.h"
#include "tests/support/ScanSession.h"
#include "reader/SelectReader.h"
#include "tests/support/TestData.h"

namespace {

DatabaseHeader HeaderOf(const Image& bytes, const std::string& suffix = ".mdb")
{
    CReadOnlyFile file;
    EXPECT_EQ(file.Open(WriteTempFile(bytes, suffix)), CReadOnlyFile::OpenResult::Ok);
    return ReadDatabaseHeader(file);
}

SelectReaderResult Select(const Image& bytes, int choice)
{
    CReadOnlyFile file;
    EXPECT_EQ(file.Open(WriteTempFile(bytes)), CReadOnlyFile::OpenResult::Ok);
    return SelectReader(file, choice);
}

Image Bundled(const char* name)
{
    Image bytes = ReadWholeFile(TestDataPath(name));
    EXPECT_FALSE(bytes.empty()) << name;
    return bytes;
}

// Bytes that stand for ciphertext: an RC4 keystream, which has no structure a reader
// could find.
void FillWithNoise(Image& image, size_t from, size_t count, uint32_t seed)
{
    std::memset(&image[from], 0, count);
    Rc4Apply(seed, &image[from], count);
}

// An Access 2007 file whose pages after the header were all replaced by ciphertext, as a
// file encrypted with a password stores them.
Image EncryptedAceFile()
{
    Image bytes = Bundled("testV2007.accdb");
    FillWithNoise(bytes, 4096, bytes.size() - 4096, 0x5EC2E7u);
    return bytes;
}

TEST(DatabaseHeader, FormatNamesOfTheVersionBytes)
{
    const char* const names[] = {"Jet 3", "Jet 4", "ACE 12", "ACE 14", "ACE 15", "ACE 16", "ACE 17"};
    for (int v = 0; v < 7; ++v)
        EXPECT_EQ(FormatNameOfVersion(v), names[v]) << v;
    for (int v : {-1, 7, 0x7F, 0xFF})
        EXPECT_EQ(FormatNameOfVersion(v), "") << v;
}

TEST(DatabaseHeader, BundledFilesOfEachGeneration)
{
    // The version bytes are those that the fixtures' listing gives (0, 1, 2). The code page
    // lies in the masked part of the header; that the unmasking is right shows in the page
    // key at 62 of the same area, which reads 0 in these plain files. 1252 is the Western
    // code page of the systems that wrote them.
    struct Case {
        const char* file;
        int version;
        int generation;
        const char* format;
        bool ace;
    };
    const Case cases[] = {
        {"testV1997.mdb", 0, 3, "Jet 3", false},
        {"queryTestV2000.mdb", 1, 4, "Jet 4", false},
        {"testV2007.accdb", 2, 4, "ACE 12", true},
    };
    for (const Case& c : cases) {
        const DatabaseHeader h = HeaderOf(Bundled(c.file));
        EXPECT_TRUE(h.accessMagic) << c.file;
        EXPECT_EQ(h.ace, c.ace) << c.file;
        EXPECT_EQ(h.versionByte, c.version) << c.file;
        EXPECT_EQ(h.generation, c.generation) << c.file;
        EXPECT_EQ(h.formatName, c.format) << c.file;
        EXPECT_EQ(h.codePage, 1252) << c.file;
        EXPECT_EQ(h.storedKey, PLAIN_KEY_MASK) << c.file;
        EXPECT_FALSE(h.encrypted) << c.file;
        EXPECT_FALSE(h.notAccess) << c.file;
        EXPECT_TRUE(h.holds.empty()) << c.file;
    }
}

TEST(DatabaseHeader, LaterAceVersionsAreTheJet4PageFormat)
{
    // Access 2010 to 2019 write version bytes 3 to 6 into an otherwise unchanged header.
    for (uint8_t v = 3; v <= 6; ++v) {
        Image bytes = Bundled("testV2007.accdb");
        bytes[20] = v;
        const SelectReaderResult r = Select(bytes, VERSION_AUTO_DETECT);
        ASSERT_NE(r.reader, nullptr) << int(v);
        EXPECT_EQ(r.fileVersion, 4) << int(v);
        EXPECT_EQ(r.reader->Generation(), 4) << int(v);
        EXPECT_EQ(r.header.formatName, FormatNameOfVersion(v)) << int(v);
    }
}

TEST(DatabaseHeader, FilesThatAreNoAccessDatabase)
{
    struct Case {
        const char* name;
        Image bytes;
        const char* holds;
    };
    std::string text;
    while (text.size() < 9000)
        text += "name,amount\nwidget,12\n";
    Image sqlite(8192, 0);
    std::memcpy(sqlite.data(), "SQLite format 3", 16);
    Image png(5000, 0);
    const uint8_t pngStart[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    std::memcpy(png.data(), pngStart, sizeof pngStart);
    FillWithNoise(png, 8, png.size() - 8, 7);
    const Case cases[] = {
        {"text", Image(text.begin(), text.end()), "begins with \"name,amount\""},
        {"sqlite", sqlite, "begins with \"SQLite format 3\""},
        {"png", png, "begins with bytes 89 50 4E 47 0D 0A 1A 0A"},
        {"empty", Image{}, "empty file"},
    };
    for (const Case& c : cases) {
        const DatabaseHeader h = HeaderOf(c.bytes);
        EXPECT_FALSE(h.accessMagic) << c.name;
        EXPECT_TRUE(h.notAccess) << c.name;
        EXPECT_EQ(h.holds, c.holds) << c.name;
        EXPECT_FALSE(h.encrypted) << c.name;

        const SelectReaderResult autoDetect = Select(c.bytes, VERSION_AUTO_DETECT);
        EXPECT_EQ(autoDetect.reader, nullptr) << c.name;
        EXPECT_EQ(autoDetect.message, MSG_NOT_ACCESS_FILE) << c.name;
        // A version chosen by hand is taken as it stands: the file may be a database whose
        // header was lost.
        EXPECT_NE(Select(c.bytes, VERSION_ACCESS_97).reader, nullptr) << c.name;
    }
}

TEST(DatabaseHeader, DamagedHeaderInFrontOfRealPagesIsStillADatabase)
{
    for (const char* name : {"testV1997.mdb", "queryTestV2000.mdb"}) {
        Image bytes = Bundled(name);
        const int generation = bytes[20] == 0 ? 3 : 4;
        std::memset(bytes.data(), 0x20, 64);
        const DatabaseHeader h = HeaderOf(bytes);
        EXPECT_FALSE(h.accessMagic) << name;
        EXPECT_FALSE(h.notAccess) << name;
        // Detection takes the generation from the pages, which the header no longer names.
        const SelectReaderResult selected = Select(bytes, VERSION_AUTO_DETECT);
        EXPECT_EQ(selected.message, u"") << name;
        EXPECT_TRUE(selected.headerDamaged) << name;
        EXPECT_EQ(selected.fileVersion, generation) << name;
    }
}

TEST(DatabaseHeader, PasswordEncryptedAceFile)
{
    const Image encrypted = EncryptedAceFile();
    const DatabaseHeader h = HeaderOf(encrypted, ".accdb");
    EXPECT_TRUE(h.accessMagic);
    EXPECT_EQ(h.formatName, "ACE 12");
    EXPECT_TRUE(h.encrypted);
    EXPECT_FALSE(h.notAccess);
    // No reader, whatever version is chosen.
    for (int choice : {VERSION_AUTO_DETECT, VERSION_ACCESS_97, VERSION_ACCESS_2000}) {
        const SelectReaderResult r = Select(encrypted, choice);
        EXPECT_EQ(r.reader, nullptr) << choice;
        EXPECT_EQ(r.message, MSG_ENCRYPTED_FILE) << choice;
    }
}

TEST(DatabaseHeader, DamagedCatalogPageIsNoEncryption)
{
    // Page 2 alone is noise: a damaged file, read as far as it can be.
    Image bytes = Bundled("testV2007.accdb");
    FillWithNoise(bytes, 2 * 4096, 4096, 99);
    EXPECT_FALSE(HeaderOf(bytes, ".accdb").encrypted);
    EXPECT_NE(Select(bytes, VERSION_AUTO_DETECT).reader, nullptr);
}

TEST(DatabaseHeader, EncryptedFileGetsAMessageAndNoTree)
{
    CScanSession session;
    CHeadlessUi& ui = session.ui;
    session.Run(WriteTempFile(EncryptedAceFile(), ".accdb"), ScanSessionOptions{0, 0, false, true});
    ASSERT_FALSE(ui.m_messages.empty());
    const std::vector<std::u16string> texts = session.MessageTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), std::u16string(MSG_ENCRYPTED_FILE)), texts.end());
    EXPECT_EQ(session.core.Reader(), nullptr);
    EXPECT_TRUE(ui.TreeGetChildren(TREE_ROOT).empty());
    EXPECT_TRUE(ui.m_logLines.empty());
}

}  // namespace
