// The CSV, TSV and JSON field rules that `records` and the CSV and TSV folders of a save share,
// from UTF-16 text and from text that is UTF-8 already: both give the same bytes.

#include <gtest/gtest.h>

#include <string>

#include "export/FieldWriters.h"
#include "reader/TextUtil.h"

namespace {

// Expected texts: CSV as RFC 4180 section 2 (a field in double quotes, a double quote inside
// it written twice); TSV with tab, CR, LF and backslash as \t, \r, \n, \\ (the rule that
// `pagelens-cli records --help` states); JSON strings as RFC 8259 section 7 ('"' and '\' after
// a backslash, control characters escaped: \n, \r, \t, or \u and four hexadecimal digits).
TEST(FieldWriters, QuotingRules)
{
    const struct {
        const char* what;
        std::u16string text;
        std::string csv;
        std::string tsv;
        std::string json;
    } cases[] = {
        {"empty", u"", "\"\"", "", "\"\""},
        {"plain", u"abc", "\"abc\"", "abc", "\"abc\""},
        {"quotes", u"say \"hi\"", "\"say \"\"hi\"\"\"", "say \"hi\"", "\"say \\\"hi\\\"\""},
        {"only a quote", u"\"", "\"\"\"\"", "\"", "\"\\\"\""},
        {"separators", u"a,b;c", "\"a,b;c\"", "a,b;c", "\"a,b;c\""},
        {"line ends and tab", u"a\tb\r\nc", "\"a\tb\r\nc\"", "a\\tb\\r\\nc", "\"a\\tb\\r\\nc\""},
        {"backslash", u"C:\\dir\\", "\"C:\\dir\\\"", "C:\\\\dir\\\\", "\"C:\\\\dir\\\\\""},
        {"other controls", std::u16string(u"x\x01y\x1F", 4), "\"x\x01y\x1F\"", "x\x01y\x1F", "\"x\\u0001y\\u001F\""},
        {"letters beyond ASCII", u"\u00e9\"\U0001F600", "\"\xC3\xA9\"\"\xF0\x9F\x98\x80\"", "\xC3\xA9\"\xF0\x9F\x98\x80",
         "\"\xC3\xA9\\\"\xF0\x9F\x98\x80\""},
        {"DEL is no control of JSON", u"\u007F", "\"\x7F\"", "\x7F", "\"\x7F\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string utf8 = U16ToUtf8(c.text);
        std::string fromUtf16;
        std::string fromUtf8;
        CStringSink sink16(fromUtf16);
        CStringSink sink8(fromUtf8);

        PutCsvField(sink16, c.text);
        PutCsvField(sink8, std::string_view(utf8));
        EXPECT_EQ(fromUtf16, c.csv);
        EXPECT_EQ(fromUtf8, c.csv);

        fromUtf16.clear();
        fromUtf8.clear();
        PutTsvField(sink16, c.text);
        PutTsvField(sink8, std::string_view(utf8));
        EXPECT_EQ(fromUtf16, c.tsv);
        EXPECT_EQ(fromUtf8, c.tsv);

        fromUtf16.clear();
        fromUtf8.clear();
        PutJsonString(sink16, c.text);
        PutJsonString(sink8, std::string_view(utf8));
        EXPECT_EQ(fromUtf16, c.json);
        EXPECT_EQ(fromUtf8, c.json);
    }
}

}  // namespace
