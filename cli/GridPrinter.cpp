#include "GridPrinter.h"

#include <set>

std::vector<std::u16string> UniqueHeadings(const std::vector<std::u16string>& headings)
{
    // Every heading as given is taken first, so that a renamed duplicate never lands on the
    // name of a later column ("A", "A", "A (2)" gives "A", "A (3)", "A (2)").
    std::set<std::u16string> taken(headings.begin(), headings.end());
    std::set<std::u16string> given;
    std::vector<std::u16string> unique;
    unique.reserve(headings.size());
    for (const std::u16string& heading : headings) {
        if (given.insert(heading).second) {
            unique.push_back(heading);
            continue;
        }
        for (unsigned n = 2;; ++n) {
            const std::string number = std::to_string(n);
            std::u16string candidate = heading + u" (" + std::u16string(number.begin(), number.end()) + u")";
            if (taken.insert(candidate).second) {
                given.insert(candidate);
                unique.push_back(std::move(candidate));
                break;
            }
        }
    }
    return unique;
}

void PutCsvField(CUtf8Writer& out, std::u16string_view text)
{
    out.PutChar('"');
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'"') {
            out.Put(text.substr(start, i + 1 - start));
            out.PutChar('"');
            start = i + 1;
        }
    }
    out.Put(text.substr(start));
    out.PutChar('"');
}

void PutTsvField(CUtf8Writer& out, std::u16string_view text)
{
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const char* escape = c == u'\t' ? "\\t" : c == u'\n' ? "\\n" : c == u'\r' ? "\\r" : c == u'\\' ? "\\\\" : nullptr;
        if (escape != nullptr) {
            out.Put(text.substr(start, i - start));
            out.PutAscii(escape);
            start = i + 1;
        }
    }
    out.Put(text.substr(start));
}

void PutJsonString(CUtf8Writer& out, std::u16string_view text)
{
    out.PutChar('"');
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c != u'"' && c != u'\\' && c >= 0x20)
            continue;
        out.Put(text.substr(start, i - start));
        start = i + 1;
        switch (c) {
        case u'"': out.PutAscii("\\\""); break;
        case u'\\': out.PutAscii("\\\\"); break;
        case u'\n': out.PutAscii("\\n"); break;
        case u'\r': out.PutAscii("\\r"); break;
        case u'\t': out.PutAscii("\\t"); break;
        default: {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\u%04X", static_cast<unsigned>(c));
            out.PutAscii(hex);
        }
        }
    }
    out.Put(text.substr(start));
    out.PutChar('"');
}

CGridPrinter::CGridPrinter(FILE* out, const CliOptions& options)
    : m_out(out),
      m_format(options.format),
      m_nDelimiter(options.format == CliOptions::Format::Tsv ? '\t' : options.delimiter.value_or(',')),
      m_bHeader(!options.noHeader)
{
}

void CGridPrinter::Begin(const std::vector<std::u16string>& headings)
{
    if (m_bBegun)
        return;
    m_bBegun = true;
    if (m_format == CliOptions::Format::Json) {
        m_headings = UniqueHeadings(headings);
        m_out.PutChar('[');
        return;
    }
    m_headings = headings;
    if (!m_bHeader)
        return;
    for (size_t c = 0; c < m_headings.size(); ++c)
        Field(c, m_headings[c]);
    EndLine();
}

void CGridPrinter::BeginLine()
{
    if (m_format == CliOptions::Format::Json)
        m_out.PutAscii(m_nLines == 0 ? "\n  {" : ",\n  {");
}

void CGridPrinter::Field(size_t column, std::u16string_view text)
{
    switch (m_format) {
    case CliOptions::Format::Json:
        if (column > 0)
            m_out.PutAscii(", ");
        PutJsonString(m_out, m_headings[column]);
        m_out.PutAscii(": ");
        PutJsonString(m_out, text);
        break;
    case CliOptions::Format::Tsv:
        if (column > 0)
            m_out.PutChar(m_nDelimiter);
        PutTsvField(m_out, text);
        break;
    case CliOptions::Format::Csv:
        if (column > 0)
            m_out.PutChar(m_nDelimiter);
        PutCsvField(m_out, text);
        break;
    }
}

void CGridPrinter::EndLine()
{
    m_out.PutChar(m_format == CliOptions::Format::Json ? '}' : '\n');
}

void CGridPrinter::Put(const CRecordLines& block)
{
    const int count = static_cast<int>(m_headings.size());
    for (size_t l = 0; l < block.LineCount(); ++l) {
        BeginLine();
        for (int c = 0; c < count; ++c)
            Field(static_cast<size_t>(c), block.Cell(l, c));
        EndLine();
        ++m_nLines;
    }
}

void CGridPrinter::End()
{
    if (m_format == CliOptions::Format::Json)
        m_out.PutAscii(m_nLines == 0 ? "]\n" : "\n]\n");
    m_out.Flush();
}
