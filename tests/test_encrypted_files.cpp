// Files encrypted with a password (Access 2007 and later): the EncryptionInfo on page 0, the
// password check of each kind, pages decrypted as they are read, and the refusals of a
// damaged EncryptionInfo; also the few parts it rests on (the descriptor's tags, the secret
// string) and the database password of a Jet 3/4 header, which is no encryption.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "reader/DatabaseHeader.h"
#include "reader/EncryptionInfo.h"
#include "reader/Rc4.h"
#include "reader/SecretString.h"
#include "reader/SelectReader.h"
#include "reader/XmlAttributes.h"
#include "tests/support/EncryptedFiles.h"
#include "tests/support/ScanSession.h"
#include "tests/support/TestData.h"

namespace {

using Bytes = std::vector<unsigned char>;

SelectReaderResult SelectWith(const std::string& path, const char* password)
{
    CReadOnlyFile probe;
    probe.SetLock(CReadOnlyFile::Lock::Shared);
    EXPECT_EQ(probe.Open(path), CReadOnlyFile::OpenResult::Ok) << path;
    const CSecretString secret(password != nullptr ? password : "", password != nullptr ? std::strlen(password) : 0);
    return SelectReader(probe, VERSION_AUTO_DETECT, password != nullptr ? &secret : nullptr);
}

std::u16string U16(const char* text)
{
    return std::u16string(text, text + std::strlen(text));
}

// The first row of a table as `records` prints it: every field quoted, comma-separated.
std::string FirstRowCsv(const RecordGrid& grid)
{
    std::string line;
    if (grid.rows.empty())
        return line;
    for (size_t c = 0; c < grid.rows[0].size(); ++c) {
        line += c == 0 ? "\"" : ",\"";
        for (char16_t u : grid.rows[0][c])
            line += static_cast<char>(u);
        line += "\"";
    }
    return line;
}

}  // namespace

TEST(EncryptedFiles, RightWrongAndMissingPasswordOfEachKind)
{
    for (const EncryptedFixture& f : EncryptedFixtures()) {
        SCOPED_TRACE(f.file);
        const std::string path = EncryptedFixturePath(f);
        EXPECT_EQ(DescribeEncryption(SelectWith(path, nullptr).header.encryption), f.encryption);
        {
            // No password: nothing is opened, nothing is shown; the front end asks.
            CScanSession session;
            EXPECT_FALSE(session.Run(path));
            EXPECT_EQ(session.accept, CFrameCore::AcceptResult::PasswordNeeded);
            EXPECT_EQ(session.core.Reader(), nullptr);
            const auto texts = session.MessageTexts();
            EXPECT_EQ(std::count(texts.begin(), texts.end(), std::u16string(MSG_ENCRYPTED_FILE)), 0);
        }
        {
            CScanSession session;
            EXPECT_FALSE(session.Run(path, ScanSessionOptions{0, 0, false, false, "not the password"}));
            EXPECT_EQ(session.accept, CFrameCore::AcceptResult::WrongPassword);
            EXPECT_EQ(session.accept.message, MSG_WRONG_PASSWORD);
            EXPECT_EQ(session.core.Reader(), nullptr);
        }
        CScanSession session;
        ASSERT_TRUE(session.Run(path, ScanSessionOptions{0, 0, false, true, f.password}));
        ASSERT_NE(session.core.Reader(), nullptr);
        EXPECT_TRUE(session.core.Reader()->IsEncrypted());
        const TreeItem table = session.FindTable(U16(f.table));
        ASSERT_NE(table, TREE_ROOT);
        EXPECT_EQ(FirstRowCsv(session.LoadTable(table)), f.firstRow);
    }
}

TEST(EncryptedFiles, FilesEncryptedByTheTestReadAsThePlainOne)
{
    // No bundled file has standard encryption, nor agile encryption with its own key: the test
    // encrypts a plain file itself, from the published structure, and reads it back.
    const Bytes plain = ReadWholeFile(TestDataPath("testV2007.accdb"));
    struct Case {
        const char* encryption;
        Bytes bytes;
    };
    const Case cases[] = {
        {"standard AES-128 with SHA-1", StandardAesEncrypted(plain, "Pa55 word")},
        {"agile AES-256 with SHA-512", AgileEncrypted(plain, "Pa55 word", 1000)},
    };
    CScanSession original;
    ASSERT_TRUE(original.Run(TestDataPath("testV2007.accdb"), ScanSessionOptions{0, 0, false, true}));
    const auto tables = original.TableItems();
    ASSERT_FALSE(tables.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encryption);
        const std::string path = WriteTempFile(c.bytes, ".accdb");
        EXPECT_EQ(DescribeEncryption(SelectWith(path, nullptr).header.encryption), c.encryption);
        EXPECT_EQ(SelectWith(path, nullptr).password, PasswordOutcome::Missing);
        EXPECT_EQ(SelectWith(path, "Pa55 Word").password, PasswordOutcome::Wrong);
        CScanSession encrypted;
        ASSERT_TRUE(encrypted.Run(path, ScanSessionOptions{0, 0, false, true, "Pa55 word"}));
        ASSERT_EQ(encrypted.TableItems().size(), tables.size());
        for (const auto& [name, item] : tables) {
            const RecordGrid want = original.LoadTable(item);
            const RecordGrid got = encrypted.LoadTable(encrypted.FindTable(name));
            EXPECT_EQ(got.headings, want.headings);
            EXPECT_EQ(got.rows, want.rows);
        }
    }
}

TEST(EncryptedFiles, DamagedEncryptionInfoIsAClearRefusal)
{
    // Each case damages page 0 of a copy; the password is the right one.
    struct Case {
        const char* what;
        const char* file;
        const char* password;
        std::function<void(Bytes&)> damage;
        const char* says;
    };
    auto put16 = [](Bytes& b, size_t at, uint16_t v) {
        b[at] = static_cast<unsigned char>(v);
        b[at + 1] = static_cast<unsigned char>(v >> 8);
    };
    auto replace = [](Bytes& b, const std::string& from, const std::string& to) {
        const std::string text(b.begin(), b.begin() + 4096);
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        std::memcpy(&b[at], to.data(), to.size());
    };
    const size_t block = kEncryptionInfoLengthAt + 2;
    const Case cases[] = {
        {"length past the page", "db2013-enc.accdb", "1234", [&](Bytes& b) { put16(b, kEncryptionInfoLengthAt, 0xFFFF); },
         "runs past the header page"},
        {"descriptor cut short", "db2013-enc.accdb", "1234", [&](Bytes& b) { put16(b, kEncryptionInfoLengthAt, 300); },
         "damaged"},
        {"salt not base64", "db2013-enc.accdb", "1234", [&](Bytes& b) { replace(b, "saltValue=\"jcf", "saltValue=\"*!*"); },
         "salt"},
        {"unknown hash", "db2013-enc.accdb", "1234", [&](Bytes& b) { replace(b, "SHA512\" saltValue=\"jcf", "MD5xx2"); },
         "hash"},
        {"spin count too large", "db2013-enc.accdb", "1234",
         [&](Bytes& b) { replace(b, "spinCount=\"100000\"", "spinCount=\"999999\""); }, nullptr},
        {"header length past the block", "db2007-oldenc.accdb", "Test123",
         [&](Bytes& b) { put16(b, block + 8, 0xFFF0); }, "header length"},
        {"salt size past the block", "db2007-oldenc.accdb", "Test123",
         [&](Bytes& b) { put16(b, block + 12 + 0x76, 0x7FFF); }, "salt"},
        {"unknown cipher", "db2007-oldenc.accdb", "Test123", [&](Bytes& b) { put16(b, block + 12 + 8, 0x6602); },
         "neither RC4 nor AES"},
        {"extensible encryption", "db2007-oldenc.accdb", "Test123", [&](Bytes& b) { put16(b, block + 2, 3); },
         "encryption version 4.3 is not supported"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = ReadWholeFile(TestDataPath(std::string("encrypted/") + c.file));
        c.damage(bytes);
        const SelectReaderResult r = SelectWith(WriteTempFile(bytes, ".accdb"), c.password);
        EXPECT_EQ(r.reader, nullptr);
        if (c.says == nullptr) {
            // A spin count that the format allows but that is not the file's: a wrong password.
            EXPECT_EQ(r.password, PasswordOutcome::Wrong);
            continue;
        }
        const std::string message(r.message.begin(), r.message.end());
        EXPECT_EQ(message.rfind("The file is encrypted with a password", 0), 0u) << message;
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
    }
}

TEST(EncryptedFiles, PageThatDoesNotDecryptIsADamagedPage)
{
    // Advanced Mode over a copy with one table-definition page overwritten: that table is
    // gone, every other is still listed and loads.
    const EncryptedFixture& f = EncryptedFixtures().front();
    const ScanSessionOptions advanced{1, 0, false, true, f.password};
    CScanSession intact(EncryptedFixturePath(f), advanced);
    ASSERT_TRUE(intact.accepted);
    const std::vector<ScannedTable> tables = intact.core.Result().tables;
    ASSERT_GT(tables.size(), 2u);
    const int32_t damaged = tables.back().page;

    Bytes bytes = ReadWholeFile(EncryptedFixturePath(f));
    Rc4Apply(0xDA4A6Eu, &bytes[static_cast<size_t>(damaged) * 4096], 64);
    CScanSession session(WriteTempFile(bytes, ".accdb"), advanced);
    ASSERT_TRUE(session.accepted);
    std::vector<int32_t> pages;
    for (const ScannedTable& t : session.core.Result().tables)
        pages.push_back(t.page);
    EXPECT_EQ(std::count(pages.begin(), pages.end(), damaged), 0);
    EXPECT_EQ(pages.size(), tables.size() - 1);
    const TreeItem first = session.TableItems().front().second;
    EXPECT_FALSE(session.LoadTable(first).headings.empty());
}

TEST(XmlStartTags, AttributesOfEachTagAndTheLimits)
{
    const auto tags = ReadXmlStartTags(
        "<?xml version=\"1.0\"?><!-- <no a='1'/> --><e xmlns='x'><p:k a=\"1\" b='2'/></p:e><k c = \"3\" >");
    ASSERT_EQ(tags.size(), 3u);
    EXPECT_EQ(tags[0].name, "e");
    EXPECT_EQ(tags[1].name, "k");
    EXPECT_EQ(tags[1].Attribute("a"), "1");
    EXPECT_EQ(tags[1].Attribute("b"), "2");
    EXPECT_FALSE(tags[1].Has("c"));
    EXPECT_EQ(tags[2].Attribute("c"), "3");
    // A tag that breaks off ends the list; what came before stays.
    struct Case {
        const char* text;
        size_t tags;
    };
    const Case cases[] = {{"<a x=\"1\"><b y=\"2", 1}, {"<a x=1>", 0}, {"<a x=\"1\"", 0}, {"<", 0}, {"", 0},
                          {"<a/><!-- open", 1}};
    for (const Case& c : cases)
        EXPECT_EQ(ReadXmlStartTags(c.text).size(), c.tags) << c.text;
    std::string many;
    for (int i = 0; i < 1000; ++i)
        many += "<t/>";
    EXPECT_EQ(ReadXmlStartTags(many).size(), kMaxXmlTags);
}

TEST(SecretString, Utf16LeOfAPasswordAndWiping)
{
    struct Case {
        const char* utf8;
        std::vector<unsigned char> utf16;
    };
    const Case cases[] = {
        {"", {}},
        {"Ab1", {'A', 0, 'b', 0, '1', 0}},
        {"\xC3\xB6", {0xF6, 0x00}},                            // U+00F6
        {"\xE2\x82\xAC", {0xAC, 0x20}},                       // U+20AC
        {"\xF0\x9F\x94\x91", {0x3D, 0xD8, 0x11, 0xDD}},      // U+1F511, a surrogate pair
        {"\xFFx", {0xFF, 0x00, 'x', 0}},                       // no UTF-8: the byte as itself
    };
    for (const Case& c : cases) {
        const CSecretString secret(c.utf8, std::strlen(c.utf8));
        const CSecretString utf16 = secret.Utf16Le();
        EXPECT_EQ(std::vector<unsigned char>(utf16.Bytes(), utf16.Bytes() + utf16.Size()), c.utf16) << c.utf8;
    }
    CSecretString secret("abc", 3);
    secret.Append("def", 3);
    EXPECT_EQ(std::string(secret.Data(), secret.Size()), "abcdef");
    secret.Truncate(2);
    EXPECT_EQ(std::string(secret.Data(), secret.Size()), "ab");
    CSecretString moved = std::move(secret);
    EXPECT_TRUE(secret.Empty());
    EXPECT_EQ(std::string(moved.Data(), moved.Size()), "ab");
    moved.Clear();
    EXPECT_TRUE(moved.Empty());
}

TEST(DatabaseHeader, DatabasePasswordIsToldButNeverRead)
{
    // The password field lies in the masked part of the header (offset 66: 20 bytes in Jet 3,
    // 40 in Jet 4, there XORed with the whole days of the creation date at 114 every 4 bytes).
    // A header with a password is made by unmasking, writing one and masking again.
    for (const char* file : {"testV1997.mdb", "test2V2000.mdb", "testV2007.accdb"}) {
        SCOPED_TRACE(file);
        Bytes bytes = ReadWholeFile(TestDataPath(file));
        const std::string plainPath = WriteTempFile(bytes, ".mdb");
        EXPECT_FALSE(SelectWith(plainPath, nullptr).header.databasePasswordSet);
        Rc4Apply(0x6B39DAC7u, &bytes[24], 128);
        bytes[66] ^= 'p';
        bytes[68] ^= 'w';
        Rc4Apply(0x6B39DAC7u, &bytes[24], 128);
        const SelectReaderResult r = SelectWith(WriteTempFile(bytes, ".mdb"), nullptr);
        EXPECT_TRUE(r.header.databasePasswordSet);
        EXPECT_NE(r.reader, nullptr);
    }
}
