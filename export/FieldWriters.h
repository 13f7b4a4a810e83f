#pragma once
// The field rules of the delimited and JSON texts, written once for `pagelens-cli records` and
// for the CSV and TSV folders of a save:
//   CSV   (RFC 4180) the field in double quotes, a double quote inside it doubled;
//   TSV   tab, CR, LF and backslash written as \t, \r, \n and \\, nothing quoted;
//   JSON  a string in double quotes; '"' and '\' get a backslash, LF, CR and tab are \n, \r
//         and \t, the other control characters \u0000 to \u001F.
// The separators between fields and the line ends belong to the caller. The clipboard's
// spreadsheet text quotes only the fields that need it; its rule stays in app/GridClipboard.cpp.
//
// Each writer takes UTF-16 text, which the sink encodes, or text that is UTF-8 already, which
// goes out as it stands: every character that the rules mark is ASCII, and UTF-8 never has an
// ASCII byte inside the sequence of another character, so the UTF-8 text is scanned byte by
// byte (CSV with memchr, the bulk of `records`).
//
// A sink takes the bytes: PutChar(char), PutUtf8(std::string_view) for bytes already UTF-8,
// and Put(std::u16string_view) for UTF-16 text to be written as UTF-8. CUtf8Writer, the
// buffered output of the command line, is one; CStringSink appends to a string.

#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

class CStringSink {
public:
    explicit CStringSink(std::string& out) : m_out(out) {}
    void PutChar(char c) { m_out.push_back(c); }
    void PutUtf8(std::string_view text) { m_out.append(text); }
    void Put(std::u16string_view text);

private:
    std::string& m_out;
};

// What JSON writes for the character `c` below 80h that its strings cannot hold as it is:
// '"', '\' or a control character.
std::string_view JsonEscape(unsigned c);

namespace FieldRules {

// A piece of a field as it stands: UTF-16 encoded, UTF-8 copied.
template <class Sink>
void PutPiece(Sink& out, std::u16string_view text)
{
    out.Put(text);
}
template <class Sink>
void PutPiece(Sink& out, std::string_view text)
{
    out.PutUtf8(text);
}

// Where the next double quote of `text` lies from `start`, or npos.
inline size_t FindQuote(std::u16string_view text, size_t start)
{
    return text.find(u'"', start);
}
inline size_t FindQuote(std::string_view text, size_t start)
{
    // UTF-8 rows are the bulk of `records`: memchr scans them fastest.
    if (start >= text.size())
        return std::string_view::npos;
    const void* quote = std::memchr(text.data() + start, '"', text.size() - start);
    return quote == nullptr ? std::string_view::npos : static_cast<size_t>(static_cast<const char*>(quote) - text.data());
}

template <class Sink, class Char>
void Csv(Sink& out, std::basic_string_view<Char> text)
{
    out.PutChar('"');
    size_t start = 0;
    for (size_t i = FindQuote(text, 0); i != text.npos; i = FindQuote(text, start)) {
        PutPiece(out, text.substr(start, i + 1 - start));
        out.PutChar('"');
        start = i + 1;
    }
    PutPiece(out, text.substr(start));
    out.PutChar('"');
}

template <class Sink, class Char>
void Tsv(Sink& out, std::basic_string_view<Char> text)
{
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const Char c = text[i];
        const char* escape = c == '\t' ? "\\t" : c == '\n' ? "\\n" : c == '\r' ? "\\r" : c == '\\' ? "\\\\" : nullptr;
        if (escape != nullptr) {
            PutPiece(out, text.substr(start, i - start));
            out.PutUtf8(escape);
            start = i + 1;
        }
    }
    PutPiece(out, text.substr(start));
}

template <class Sink, class Char>
void Json(Sink& out, std::basic_string_view<Char> text)
{
    out.PutChar('"');
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<std::make_unsigned_t<Char>>(text[i]);
        if (c != '"' && c != '\\' && c >= 0x20)
            continue;
        PutPiece(out, text.substr(start, i - start));
        out.PutUtf8(JsonEscape(c));
        start = i + 1;
    }
    PutPiece(out, text.substr(start));
    out.PutChar('"');
}

}  // namespace FieldRules

// One field of each format, from UTF-16 text or from UTF-8 text.
template <class Sink>
void PutCsvField(Sink& out, std::u16string_view text)
{
    FieldRules::Csv(out, text);
}
template <class Sink>
void PutCsvField(Sink& out, std::string_view text)
{
    FieldRules::Csv(out, text);
}
template <class Sink>
void PutTsvField(Sink& out, std::u16string_view text)
{
    FieldRules::Tsv(out, text);
}
template <class Sink>
void PutTsvField(Sink& out, std::string_view text)
{
    FieldRules::Tsv(out, text);
}
template <class Sink>
void PutJsonString(Sink& out, std::u16string_view text)
{
    FieldRules::Json(out, text);
}
template <class Sink>
void PutJsonString(Sink& out, std::string_view text)
{
    FieldRules::Json(out, text);
}
