// UTF-16 to UTF-8: the one encoder and the byte counts and cuts that follow its rules; the
// decimal text of a number.

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "reader/TextUtil.h"

namespace {

std::u16string Units(std::initializer_list<char16_t> units)
{
    return std::u16string(units);
}

// The byte sequences are those of the UTF-8 definition (RFC 3629, section 3 and its table of
// ranges): U+0000..U+007F one byte, U+0080..U+07FF two (C2 80 .. DF BF), U+0800..U+FFFF three
// (E0 A0 80 .. EF BF BF), U+10000..U+10FFFF four (F0 90 80 80 .. F4 8F BF BF); a surrogate pair
// is one code point (D83D DE00 is U+1F600, F0 9F 98 80); an unpaired surrogate has no UTF-8
// form and becomes U+FFFD, EF BF BD.
TEST(TextUtil, Utf16ToUtf8)
{
    const struct {
        const char* what;
        std::u16string text;
        std::string utf8;
    } cases[] = {
        {"empty", u"", ""},
        {"ASCII", u"plain", "plain"},
        {"zero unit", Units({0, u'a'}), std::string("\0a", 2)},
        {"last of one byte", u"\u007F", "\x7F"},
        {"first of two bytes", u"\u0080", "\xC2\x80"},
        {"two and three bytes", u"\u00e9\u20ac", "\xC3\xA9\xE2\x82\xAC"},
        {"last of two bytes", u"\u07FF", "\xDF\xBF"},
        {"first of three bytes", u"\u0800", "\xE0\xA0\x80"},
        {"last of three bytes", u"\uFFFF", "\xEF\xBF\xBF"},
        {"first of four bytes", Units({0xD800, 0xDC00}), "\xF0\x90\x80\x80"},
        {"pair then ASCII", u"\U0001F600!", "\xF0\x9F\x98\x80!"},
        {"last code point", Units({0xDBFF, 0xDFFF}), "\xF4\x8F\xBF\xBF"},
        {"high half before ASCII", Units({0xD83D, u'x'}), "\xEF\xBF\xBDx"},
        {"low half alone at the end", Units({u'x', 0xDE00}), "x\xEF\xBF\xBD"},
        {"high half alone", Units({0xD83D}), "\xEF\xBF\xBD"},
        {"low half before high half", Units({0xDE00, 0xD83D}), "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"high half before a pair", Units({0xD83D, 0xD83D, 0xDE00}), "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(U16ToUtf8(c.text), c.utf8);
        // Appended after what the buffer already holds.
        std::string out = "ab";
        AppendU16AsUtf8(out, c.text);
        EXPECT_EQ(out, "ab" + c.utf8);
        EXPECT_EQ(Utf8Size(c.text), c.utf8.size());
        EXPECT_LE(c.utf8.size(), c.text.size() * kUtf8BytesPerUnit);
    }
}

// A cut at a byte limit keeps whole characters and never parts a surrogate pair.
TEST(TextUtil, Utf8FittingUnits)
{
    const std::u16string mixed = u"a\u00e9\u20ac\U0001F600b";  // 1 + 2 + 3 + 4 + 1 bytes
    const struct {
        std::u16string text;
        size_t bytes;
        size_t units;
    } cases[] = {
        {mixed, 0, 0},  {mixed, 1, 1},  {mixed, 2, 1},  {mixed, 3, 2}, {mixed, 5, 2},  {mixed, 6, 3},
        {mixed, 9, 3},  {mixed, 10, 5}, {mixed, 11, 6}, {mixed, 99, 6},
        {Units({0xD83D, u'x'}), 3, 1},  // an unpaired half counts as the three bytes of U+FFFD
        {Units({0xD83D, u'x'}), 2, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8FittingUnits(c.text, c.bytes), c.units) << c.bytes << " bytes";
}

TEST(TextUtil, DecimalText)
{
    const std::pair<long long, std::u16string> cases[] = {
        {0, u"0"}, {7, u"7"}, {-12, u"-12"}, {LLONG_MAX, u"9223372036854775807"}, {LLONG_MIN, u"-9223372036854775808"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(U16ToUtf8(DecimalText(value)), U16ToUtf8(text));
}

}  // namespace
