// Names in rebuilt queries. Access lets a name hold blanks, punctuation and leading digits, and
// its SQL view writes such names, and the reserved words, in square brackets.

#include "catalog/SqlNames.h"

#include <algorithm>
#include <array>

namespace {

// The words that the Jet SQL grammar reserves and that a bare name must not be.
constexpr std::array<std::u16string_view, 84> kReservedWords = {
    u"ADD", u"ALL", u"ALTER", u"AND", u"ANY", u"AS", u"ASC", u"AUTOINCREMENT", u"AVG", u"BETWEEN",
    u"BINARY", u"BIT", u"BOOLEAN", u"BY", u"BYTE", u"CHAR", u"CHARACTER", u"CHECK", u"COLUMN",
    u"CONSTRAINT", u"COUNT", u"COUNTER", u"CREATE", u"CURRENCY", u"DATABASE", u"DATE", u"DATETIME",
    u"DEFAULT", u"DELETE", u"DESC", u"DISALLOW", u"DISTINCT", u"DISTINCTROW", u"DOUBLE", u"DROP",
    u"EXISTS", u"FLOAT", u"FOREIGN", u"FROM", u"GROUP", u"GUID", u"HAVING", u"IN", u"INDEX",
    u"INNER", u"INSERT", u"INT", u"INTEGER", u"INTO", u"IS", u"JOIN", u"KEY", u"LEFT", u"LIKE",
    u"LONG", u"MAX", u"MEMO", u"MIN", u"MOD", u"NOT", u"NULL", u"NUMBER", u"ON", u"OPTION", u"OR",
    u"ORDER", u"OUTER", u"OWNERACCESS", u"PARAMETERS", u"PERCENT", u"PIVOT", u"PRIMARY",
    u"REFERENCES", u"RIGHT", u"SELECT", u"SET", u"TABLE", u"TEXT", u"TOP", u"TRANSFORM", u"UNION",
    u"UPDATE", u"VALUES", u"WHERE",
};

bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// Letters of other scripts, taken by block: Latin-1 letters (not its multiplication and division
// signs), the alphabetic blocks up to U+1FFF, kana and CJK ideographs, Hangul syllables and the
// CJK compatibility ideographs. Punctuation and symbol blocks are not letters, so a name
// holding them is bracketed, which is always safe.
bool IsOtherLetter(char16_t c)
{
    return (c >= 0xC0 && c <= 0x1FFF && c != 0xD7 && c != 0xF7) || (c >= 0x3040 && c <= 0x9FFF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF);
}

bool IsReserved(std::u16string_view name)
{
    if (name.size() > 16)
        return false;
    std::u16string upper(name);
    for (char16_t& c : upper)
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    return std::find(kReservedWords.begin(), kReservedWords.end(), std::u16string_view(upper)) !=
           kReservedWords.end();
}

}  // namespace

bool IsPlainSqlName(std::u16string_view name)
{
    if (name.empty() || !(IsAsciiLetter(name[0]) || IsOtherLetter(name[0])))
        return false;
    for (char16_t c : name)
        if (!(IsAsciiLetter(c) || IsOtherLetter(c) || (c >= u'0' && c <= u'9') || c == u'_'))
            return false;
    return !IsReserved(name);
}

std::u16string SqlName(std::u16string_view name)
{
    if (IsPlainSqlName(name))
        return std::u16string(name);
    if (name.size() >= 2 && name.front() == u'[' && name.back() == u']' &&
        name.substr(1, name.size() - 2).find_first_of(u"[]") == std::u16string_view::npos)
        return std::u16string(name);
    return u"[" + std::u16string(name) + u"]";
}

std::u16string SqlQuoted(std::u16string_view text)
{
    std::u16string quoted = u"'";
    for (char16_t c : text) {
        quoted += c;
        if (c == u'\'')
            quoted += c;
    }
    return quoted + u"'";
}
