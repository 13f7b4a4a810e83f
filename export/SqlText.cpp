/*
 * Turns names and row values into SQL text for PostgreSQL or SQLite. Quoted underlies both quoting
 * forms: it drops NULs, converts to UTF-8 and doubles the quote character. SqlLiteral picks a
 * literal per value kind and dialect, sending SQLite Decimals through SqliteNumberOf.
 * AppendCopyField writes COPY fields by appending each value raw and then escaping only the part
 * it just appended.
 */
#include "export/SqlText.h"

#include <cmath>

#include "export/SqliteNumbers.h"
#include "reader/TextUtil.h"

namespace {

// Doubling after UTF-8 conversion is enough because both quote characters are ASCII, and no byte
// of a multi-byte UTF-8 sequence is below 0x80. Example: a"b becomes "a""b".
std::string Quoted(std::u16string_view text, char quote)
{
    std::u16string clean;
    clean.reserve(text.size());
    for (char16_t c : text)
        if (c != 0)
            clean.push_back(c);
    const std::string utf8 = U16ToUtf8(clean);
    std::string out;
    out.reserve(utf8.size() + 2);
    out.push_back(quote);
    for (char c : utf8) {
        out.push_back(c);
        if (c == quote)
            out.push_back(quote);
    }
    out.push_back(quote);
    return out;
}

// Uppercase digits, high nibble first: bytes 0x0A 0xFF give "0AFF"; no bytes give an empty string,
// so the literal is X'' or '\x'.
std::string Hex(const std::vector<uint8_t>& bytes)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 15]);
    }
    return out;
}

// Grows `out` once and writes through a pointer, in lowercase; an empty vector appends nothing.
void AppendHex(std::string& out, const std::vector<uint8_t>& bytes)
{
    static const char kHex[] = "0123456789abcdef";
    const size_t at = out.size();
    out.resize(at + bytes.size() * 2);
    char* p = out.data() + at;
    for (uint8_t b : bytes) {
        *p++ = kHex[b >> 4];
        *p++ = kHex[b & 15];
    }
}

// The text appended from `from` on with the characters that COPY's text format gives a meaning
// escaped; NUL characters dropped. Most texts hold none, and are left as they are.
void EscapeCopyText(std::string& out, size_t from)
{
    // Finds the first character that needs escaping; only the tail from there is copied and
    // rebuilt, so a text with no such character costs one scan.
    size_t i = from;
    while (i < out.size() && out[i] != '\\' && out[i] != '\t' && out[i] != '\n' && out[i] != '\r' && out[i] != 0)
        ++i;
    if (i == out.size())
        return;
    const std::string tail = out.substr(i);
    out.resize(i);
    for (char c : tail) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case 0: break;
        default: out.push_back(c);
        }
    }
}

// Narrows each UTF-16 unit to a char; it is called only on Decimal text that passed the check
// below, which admits nothing but minus, point and digits.
std::string Ascii(std::u16string_view text)
{
    return std::string(text.begin(), text.end());
}

}  // namespace

std::string QuoteIdentifier(std::u16string_view name)
{
    return Quoted(name, '"');
}

std::string QuoteLiteral(std::u16string_view text)
{
    return Quoted(text, '\'');
}

// Counts every unit except low surrogates, so a surrogate pair counts once: "a" followed by an
// emoji gives 2.
size_t CodePointCount(std::u16string_view text)
{
    size_t count = 0;
    for (char16_t c : text)
        if (c < 0xDC00 || c > 0xDFFF)
            ++count;
    return count;
}

std::string SqlLiteral(const DataValue& value, SqlDialect dialect)
{
    const bool pg = dialect == SqlDialect::PostgreSql;
    switch (value.kind) {
    case DataKind::Null:
        return "NULL";
    case DataKind::Integer:
        return std::to_string(value.integer);
    case DataKind::Boolean:
        return pg ? (value.integer != 0 ? "true" : "false") : (value.integer != 0 ? "1" : "0");
    case DataKind::Real:
        // SQLite has no NaN literal, so NaN becomes NULL; PostgreSQL reads the quoted words as
        // special floating-point values.
        if (std::isnan(value.real))
            return pg ? "'NaN'" : "NULL";
        // For SQLite, 9e999 overflows a double and so reads back as infinity.
        if (std::isinf(value.real))
            return pg ? (value.real < 0 ? "'-Infinity'" : "'Infinity'") : (value.real < 0 ? "-9e999" : "9e999");
        return RealText(value.real);
    case DataKind::Decimal:
        // PostgreSQL takes the digits as a numeric constant, exact; SQLite a number when it
        // keeps every digit, else the text.
        if (pg) {
            // Empty text fails this test and falls through to the quoted literal.
            if (value.text.find_first_not_of(u"-.0123456789") == std::u16string::npos && !value.text.empty())
                return Ascii(value.text);
        } else if (const SqliteNumber number = SqliteNumberOf(value.text); number.form == SqliteNumber::Form::Integer) {
            return std::to_string(number.integer);
        } else if (number.form == SqliteNumber::Form::Real) {
            return RealText(number.real);
        }
        return QuoteLiteral(value.text);
    case DataKind::Binary:
        // The same hex digits in both dialects: bytes 0A FF give '\x0AFF' or X'0AFF'.
        return pg ? "'\\x" + Hex(value.bytes) + "'" : "X'" + Hex(value.bytes) + "'";
    case DataKind::DateTime:
    case DataKind::Text:
    case DataKind::Guid:
        return QuoteLiteral(value.text);
    }
    // A kind outside the switch is written as NULL.
    return "NULL";
}

void AppendCopyField(std::string& out, const DataValue& value)
{
    switch (value.kind) {
    case DataKind::Null:
        out += "\\N";
        return;
    case DataKind::Integer:
        out += std::to_string(value.integer);
        return;
    case DataKind::Boolean:
        out.push_back(value.integer != 0 ? 't' : 'f');
        return;
    case DataKind::Real:
        if (std::isnan(value.real))
            out += "NaN";
        else if (std::isinf(value.real))
            out += value.real < 0 ? "-Infinity" : "Infinity";
        else
            out += RealText(value.real);
        return;
    case DataKind::Binary:
        // The C literal holds two backslashes; COPY reads them as one, so the bytea input sees \x
        // followed by hex digits.
        out += "\\\\x";
        AppendHex(out, value.bytes);
        return;
    case DataKind::Decimal:
    case DataKind::DateTime:
    case DataKind::Text:
    case DataKind::Guid:
        break;
    }
    // Escaping starts at `from`, so fields already on the line are not escaped a second time.
    const size_t from = out.size();
    AppendU16AsUtf8(out, value.text);
    EscapeCopyText(out, from);
}
