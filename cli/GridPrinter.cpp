/*
 * Writes table rows as CSV, TSV or a JSON array of objects. Begin comes first and only once: it
 * fixes the headings, how many leading columns come from the table (the rest carry a status text)
 * and which columns are omitted, then writes the header line or the opening bracket. Put,
 * PutValues and PutTexts each write rows through BeginLine, one FieldStart per kept column and
 * EndLine, counting them in m_nLines, which JSON uses to place its commas. End closes the JSON
 * array and flushes the output.
 */
#include "cli/GridPrinter.h"

#include <algorithm>
#include <string>

#include "export/FieldWriters.h"
#include "export/OleCellFile.h"
#include "reader/TextUtil.h"

// Standard base64 with '=' padding, turning every three bytes into four characters. For example,
// the single byte 0x4D gives "TQ==", and empty input gives an empty string.
std::string Base64Text(const std::vector<uint8_t>& bytes)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Reserves the exact output length. For example, 4 bytes give (4+2)/3*4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Written as i + 2 < size rather than size - 2, so no subtraction is needed for short inputs.
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One byte left over gives two characters and "=="; two bytes left over give three characters
    // and "=".
    if (i + 1 == bytes.size()) {
        const uint32_t v = uint32_t{bytes[i]} << 16;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        const uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

namespace {

// True when the text is a number as JSON writes it: -?(0|[1-9][0-9]*)(\.[0-9]+)?
bool IsJsonNumber(std::u16string_view text)
{
    // Rejects exponents, a leading '+', leading zeros and a bare trailing dot. For example, "-0.5"
    // passes while "1e5", "01" and "1." fail.
    size_t i = 0;
    if (i < text.size() && text[i] == u'-')
        ++i;
    if (i >= text.size() || text[i] < u'0' || text[i] > u'9')
        return false;
    // A single "0" is allowed, but a '0' followed by another digit, as in "05", is not.
    if (text[i] == u'0' && i + 1 < text.size() && text[i + 1] >= u'0' && text[i + 1] <= u'9')
        return false;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
        ++i;
    if (i < text.size() && text[i] == u'.') {
        ++i;
        if (i >= text.size() || text[i] < u'0' || text[i] > u'9')
            return false;
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
            ++i;
    }
    return i == text.size();
}

}  // namespace

// TSV always uses a tab and ignores the delimiter option. CSV defaults to ','. Binary values
// default to the Hex setting.
CGridPrinter::CGridPrinter(FILE* out, const CliOptions& options)
    : m_out(out),
      m_format(options.format),
      m_nDelimiter(options.format == CliOptions::Format::Tsv ? '\t' : options.delimiter.value_or(',')),
      m_bHeader(!options.noHeader),
      m_nullText(options.nullText),
      m_binary(options.binary.value_or(CliOptions::Binary::Hex))
{
}

void CGridPrinter::Begin(const std::vector<std::u16string>& headings, size_t tableColumns,
                         const std::vector<bool>& omitted)
{
    if (m_bBegun)
        return;
    m_bBegun = true;
    // Clamped to the heading count, so every column at or past it is a status column.
    m_nTableColumns = std::min(tableColumns, headings.size());
    m_omitted = omitted;
    // In JSON the headings become the keys of every row object, after UniqueHeadings. No header
    // line is written and the no-header option has no effect.
    if (m_format == CliOptions::Format::Json) {
        m_headings = UniqueHeadings(headings);
        m_out.PutChar('[');
        return;
    }
    m_headings = headings;
    if (!m_bHeader)
        return;
    BeginLine();
    for (size_t c = 0; c < m_headings.size(); ++c)
        if (!Omitted(c))
            Field(c, m_headings[c]);
    // The header line does not count in m_nLines, which counts rows only.
    EndLine();
}

void CGridPrinter::BeginLine()
{
    // The first JSON object follows a newline, and every later one follows a comma and newline.
    // This relies on each row incrementing m_nLines after it is written.
    m_bFirstField = true;
    if (m_format == CliOptions::Format::Json)
        m_out.PutAscii(m_nLines == 0 ? "\n  {" : ",\n  {");
}

void CGridPrinter::FieldStart(size_t column)
{
    // Writes the delimiter, or ", " in JSON, before every field but the first. In JSON it then
    // writes the column's key and ": ".
    if (!m_bFirstField)
        m_out.PutAscii(m_format == CliOptions::Format::Json ? std::string_view(", ") : std::string_view(&m_nDelimiter, 1));
    m_bFirstField = false;
    if (m_format == CliOptions::Format::Json) {
        PutJsonString(m_out, m_headings[column]);
        m_out.PutAscii(": ");
    }
}

void CGridPrinter::Field(size_t column, std::u16string_view text)
{
    FieldStart(column);
    switch (m_format) {
    case CliOptions::Format::Json: PutJsonString(m_out, text); break;
    case CliOptions::Format::Tsv: PutTsvField(m_out, text); break;
    case CliOptions::Format::Csv: PutCsvField(m_out, text); break;
    }
}

void CGridPrinter::FieldUtf8(size_t column, std::string_view text)
{
    FieldStart(column);
    switch (m_format) {
    case CliOptions::Format::Json: PutJsonString(m_out, text); break;
    case CliOptions::Format::Tsv: PutTsvField(m_out, text); break;
    case CliOptions::Format::Csv: PutCsvField(m_out, text); break;
    }
}

void CGridPrinter::Value(size_t column, const DataValue& value)
{
    const bool json = m_format == CliOptions::Format::Json;
    switch (value.kind) {
    case DataKind::Null:
        // NULL is no text at all: an empty, unquoted field (or the chosen text), null in JSON.
        FieldStart(column);
        // Nothing else is written for NULL, so the next field's delimiter follows at once.
        if (json)
            m_out.PutAscii("null");
        else if (m_nullText)
            m_out.PutAscii(*m_nullText);
        return;
    case DataKind::Boolean:
        if (json) {
            FieldStart(column);
            m_out.PutAscii(value.integer != 0 ? "true" : "false");
            return;
        }
        // Outside JSON, a Boolean falls through to its DataValueText at the end.
        break;
    case DataKind::Integer:
    case DataKind::Real:
    case DataKind::Decimal: {
        const std::u16string text = DataValueText(value);
        // Only text that passes IsJsonNumber is written bare. For example, a text such as "1e5" is
        // written as a JSON string instead.
        if (json && IsJsonNumber(text)) {
            FieldStart(column);
            m_out.Put(text);
            return;
        }
        Field(column, text);  // nan and inf have no JSON number
        return;
    }
    case DataKind::Binary:
        // A column marked in m_oleFiles shows the wrapped file's name and size instead of its
        // bytes. An empty value still takes the plain binary path.
        if (column < m_oleFiles.size() && m_oleFiles[column] && !value.bytes.empty()) {
            OleFileValue(column, value.bytes);
            return;
        }
        // Base64 is used when chosen; otherwise the value's own DataValueText is written.
        Field(column, m_binary == CliOptions::Binary::Base64 ? Latin1ToU16(Base64Text(value.bytes)) : DataValueText(value));
        return;
    default:
        break;
    }
    Field(column, DataValueText(value));
}

// Writes a bare JSON value with no key, for the entries inside a complex column's array. It uses
// the same number rule as Value.
void CGridPrinter::JsonValue(const DataValue& value)
{
    switch (value.kind) {
    case DataKind::Null: m_out.PutAscii("null"); return;
    case DataKind::Boolean: m_out.PutAscii(value.integer != 0 ? "true" : "false"); return;
    case DataKind::Integer:
    case DataKind::Real:
    case DataKind::Decimal: {
        const std::u16string text = DataValueText(value);
        if (IsJsonNumber(text))
            m_out.Put(text);
        else
            PutJsonString(m_out, text);
        return;
    }
    case DataKind::Binary:
        PutJsonString(m_out, m_binary == CliOptions::Binary::Base64 ? Latin1ToU16(Base64Text(value.bytes))
                                                                     : DataValueText(value));
        return;
    default: PutJsonString(m_out, DataValueText(value)); return;
    }
}

void CGridPrinter::ComplexValue(size_t column, const ComplexField& field)
{
    // Outside JSON, the whole complex field is one cell of text.
    if (m_format != CliOptions::Format::Json) {
        Field(column, ComplexCellText(field.kind, *field.entries));
        return;
    }
    FieldStart(column);
    m_out.PutChar('[');
    bool first = true;
    for (const ComplexEntry& entry : *field.entries) {
        // Writes a separator before every entry but the first.
        m_out.PutAscii(first ? "" : ", ");
        first = false;
        switch (field.kind) {
        case ComplexKind::Attachment:
            // Attachments give their name, type and size only; their contents are not written.
            m_out.PutAscii("{\"name\": ");
            PutJsonString(m_out, entry.fileName);
            m_out.PutAscii(", \"type\": ");
            PutJsonString(m_out, entry.fileType);
            m_out.PutAscii(", \"size\": ");
            m_out.PutAscii(std::to_string(entry.fileSize));
            m_out.PutChar('}');
            break;
        case ComplexKind::VersionHistory:
            m_out.PutAscii("{\"date\": ");
            JsonValue(entry.date);
            m_out.PutAscii(", \"text\": ");
            JsonValue(entry.value);
            m_out.PutChar('}');
            break;
        case ComplexKind::MultiValue:
        case ComplexKind::Unknown: JsonValue(entry.value); break;
        }
    }
    m_out.PutChar(']');
}

void CGridPrinter::OleFileValue(size_t column, const std::vector<uint8_t>& bytes)
{
    // OleFileOf reads the wrapped file out of the stored bytes. CSV and TSV get its text form,
    // while JSON gets an object with its name and size.
    const OleCellFile file = OleFileOf(bytes.data(), bytes.size());
    if (m_format != CliOptions::Format::Json) {
        Field(column, OleFileText(file));
        return;
    }
    FieldStart(column);
    m_out.PutAscii("{\"name\": ");
    PutJsonString(m_out, file.name);
    m_out.PutAscii(", \"size\": ");
    m_out.PutAscii(std::to_string(file.size));
    m_out.PutChar('}');
}

void CGridPrinter::EndLine()
{
    // A JSON line ends with the closing brace only. The newline comes from the next BeginLine or
    // from End.
    m_out.PutChar(m_format == CliOptions::Format::Json ? '}' : '\n');
}

void CGridPrinter::Put(const CRecordLines& block)
{
    // Cells come as text from the record lines, including the status columns after the table's
    // own.
    const size_t count = m_headings.size();
    for (size_t l = 0; l < block.LineCount(); ++l) {
        BeginLine();
        for (size_t c = 0; c < count; ++c)
            if (!Omitted(c))
                Field(c, block.Cell(l, static_cast<int>(c)));
        EndLine();
        ++m_nLines;
    }
}

void CGridPrinter::PutValues(const std::vector<DataValue>& values, std::u16string_view status)
{
    PutValues(values, status, {});
}

void CGridPrinter::PutValues(const std::vector<DataValue>& values, std::u16string_view status,
                             const std::vector<ComplexField>& complex)
{
    // A default value stands in for any table column past the end of `values`.
    static const DataValue kNull;
    BeginLine();
    for (size_t c = 0; c < m_headings.size(); ++c) {
        if (Omitted(c))
            continue;
        // Columns at or past m_nTableColumns take the status text instead of a value.
        if (c >= m_nTableColumns)
            Field(c, status);
        else if (c < complex.size() && complex[c].entries != nullptr)
            ComplexValue(c, complex[c]);
        else
            Value(c, c < values.size() ? values[c] : kNull);
    }
    EndLine();
    ++m_nLines;
}

void CGridPrinter::PutTexts(const CRowTexts& texts, std::string_view status)
{
    // For CSV with nothing omitted, this loop writes the same bytes as the general path but skips
    // the per-field calls.
    if (m_format == CliOptions::Format::Csv && m_omitted.empty()) {
        // The common case in one loop: quoted fields between delimiters, then the line end.
        for (size_t c = 0; c < m_headings.size(); ++c) {
            if (c > 0)
                m_out.PutChar(m_nDelimiter);
            PutCsvField(m_out, c < m_nTableColumns ? texts.Text(c) : status);
        }
        m_out.PutChar('\n');
        ++m_nLines;
        return;
    }
    BeginLine();
    for (size_t c = 0; c < m_headings.size(); ++c)
        if (!Omitted(c))
            FieldUtf8(c, c < m_nTableColumns ? texts.Text(c) : status);
    EndLine();
    ++m_nLines;
}

void CGridPrinter::End()
{
    // Zero rows give "[]" and a newline. Otherwise a newline comes before the closing bracket, as
    // in "[\n  {...},\n  {...}\n]\n".
    if (m_format == CliOptions::Format::Json)
        m_out.PutAscii(m_nLines == 0 ? "]\n" : "\n]\n");
    // Flushes, so everything written through m_out reaches the file before the command returns.
    m_out.Flush();
}
