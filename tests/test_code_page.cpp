// Jet 3 text in the code page of the file: the code page that the header records, decoded
// for the Windows code pages of Access; Western files keep the one-byte reading.

#include <gtest/gtest.h>

#include "reader/CodePageText.h"
#include "reader/DatabaseHeader.h"
#include "tests/support/PageImages.h"
#include "reader/SelectReader.h"
#include "tests/support/TestData.h"

namespace {

// The expected characters are those of the published Windows code page tables.
struct DecodeCase {
    uint16_t codePage;
    std::vector<uint8_t> bytes;
    std::u16string text;
};

TEST(CodePageText, DecodesTheWindowsCodePages)
{
    const DecodeCase cases[] = {
        {1251, {0xC0, 0xE1, 0xE2}, u"\u0410\u0431\u0432"},          // А б в
        {1250, {0x8A, 0xE8}, u"\u0160\u010D"},                       // Š č
        {1253, {0xC1, 0xE2}, u"\u0391\u03B2"},                       // Α β
        {1254, {0xD0, 0xFD}, u"\u011E\u0131"},                       // Ğ ı
        {1255, {0xE0}, u"\u05D0"},                                   // א
        {1256, {0xC7}, u"\u0627"},                                   // ا
        {1257, {0xC0}, u"\u0104"},                                   // Ą
        {874, {0xA1, 0x41}, u"\u0E01A"},                             // ก
        {932, {0x82, 0xA0, 0x93, 0xFA, 0x96, 0x7B}, u"\u3042\u65E5\u672C"},  // あ日本
        {936, {0xC4, 0xE3, 0xBA, 0xC3}, u"\u4F60\u597D"},            // 你好
        {949, {0xC7, 0xD1, 0xB1, 0xDB}, u"\uD55C\uAE00"},            // 한글
        {950, {0xA4, 0xA4, 0xA4, 0xE5}, u"\u4E2D\u6587"},            // 中文
        // Western and unnamed code pages: one byte, one character (ISO 8859-1).
        {1252, {0x48, 0xE9, 0x80}, u"H\u00E9\u0080"},
        {0, {0xC0, 0xE1}, u"\u00C0\u00E1"},
        {437, {0xC0}, u"\u00C0"},
        // The text ends at its first zero byte.
        {1251, {0xC0, 0x00, 0xC1}, u"\u0410"},
        {932, {0x41, 0x00, 0x82, 0xA0}, u"A"},
        // A lead byte without its trail byte, and a byte the code page leaves undefined.
        {932, {0x41, 0x82}, u"A\uFFFD"},
        {1253, {0x41, 0xAA, 0x42}, u"A\uFFFDB"},
        {1251, {}, u""},
    };
    CCodePageText text;
    for (const DecodeCase& c : cases) {
        text.Select(c.codePage);
        EXPECT_EQ(text.Decode(c.bytes.data(), c.bytes.size()), c.text) << c.codePage;
    }
}

TEST(CodePageText, ConvertedCodePages)
{
    for (uint16_t cp : {874, 932, 936, 949, 950, 1250, 1251, 1253, 1254, 1255, 1256, 1257, 1258})
        EXPECT_TRUE(IsConvertedCodePage(cp)) << cp;
    for (uint16_t cp : {0, 437, 850, 1200, 1252, 1259, 65001})
        EXPECT_FALSE(IsConvertedCodePage(cp)) << cp;
}

// testV1997.mdb with its code page set to `codePage`: the field sits in the masked part of
// the header, and masking is an XOR, so the stored bytes change by 1252 XOR codePage.
Image WithCodePage(Image bytes, uint16_t codePage)
{
    const uint16_t change = static_cast<uint16_t>(1252 ^ codePage);
    bytes[60] ^= static_cast<uint8_t>(change);
    bytes[61] ^= static_cast<uint8_t>(change >> 8);
    return bytes;
}

TEST(CodePageText, TheHeaderNamesTheCodePageOfAJet3Reader)
{
    const Image plain = ReadWholeFile(TestDataPath("testV1997.mdb"));
    ASSERT_FALSE(plain.empty());
    for (uint16_t cp : {1251, 932, 1252}) {
        CReadOnlyFile probe;
        ASSERT_EQ(probe.Open(WriteTempFile(WithCodePage(plain, cp))), CReadOnlyFile::OpenResult::Ok);
        EXPECT_EQ(ReadDatabaseHeader(probe).codePage, cp);
        SelectReaderResult r = SelectReader(probe, VERSION_AUTO_DETECT);
        ASSERT_NE(r.reader, nullptr);
        EXPECT_EQ(r.reader->CodePage(), cp == 1252 ? 0 : cp) << cp;
    }
}

}  // namespace
