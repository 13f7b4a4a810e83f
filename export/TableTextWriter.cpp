/*
 * Turns one table's headings and rows into CSV, TSV or JSON text appended to a caller's string.
 * Calls must go Begin, then Line once per row, then End: Begin fixes the headings that Line walks,
 * and the line count that Line keeps decides the JSON separators that Line and End write. Quoting
 * and escaping of each field are left to the FieldWriters functions, through a CStringSink on the
 * same string.
 */
#include "export/TableTextWriter.h"

#include <set>

#include "export/FieldWriters.h"
#include "reader/TextUtil.h"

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
        // `taken.insert` both tests a candidate and claims it: "A", "A", "A" gives "A", "A (2)",
        // "A (3)".
        for (unsigned n = 2;; ++n) {
            std::u16string candidate = heading + u" (" + DecimalText(n) + u")";
            if (taken.insert(candidate).second) {
                given.insert(candidate);
                unique.push_back(std::move(candidate));
                break;
            }
        }
    }
    return unique;
}

void CTableTextWriter::Begin(const std::vector<std::u16string>& headings)
{
    CStringSink sink(m_out);
    if (m_format == TableTextFormat::Json) {
        // Only JSON keys are made unique; CSV and TSV keep the headings as given, duplicates
        // included.
        m_headings = UniqueHeadings(headings);
        m_out.push_back('[');
        return;
    }
    m_headings = headings;
    for (size_t c = 0; c < m_headings.size(); ++c) {
        if (c > 0)
            m_out.push_back(m_format == TableTextFormat::Tsv ? '\t' : ',');
        if (m_format == TableTextFormat::Tsv)
            PutTsvField(sink, std::u16string_view(m_headings[c]));
        else
            PutCsvField(sink, std::u16string_view(m_headings[c]));
    }
    m_out.push_back('\n');
}

void CTableTextWriter::Line(const std::function<std::u16string_view(size_t column)>& cell)
{
    CStringSink sink(m_out);
    if (m_format == TableTextFormat::Json) {
        // The first object follows the bracket on a new line; each later one is preceded by a
        // comma.
        m_out.append(m_nLines == 0 ? "\n  {" : ",\n  {");
        for (size_t c = 0; c < m_headings.size(); ++c) {
            if (c > 0)
                m_out.append(", ");
            PutJsonString(sink, std::u16string_view(m_headings[c]));
            m_out.append(": ");
            PutJsonString(sink, cell(c));
        }
        m_out.push_back('}');
    } else {
        for (size_t c = 0; c < m_headings.size(); ++c) {
            if (c > 0)
                m_out.push_back(m_format == TableTextFormat::Tsv ? '\t' : ',');
            if (m_format == TableTextFormat::Tsv)
                PutTsvField(sink, cell(c));
            else
                PutCsvField(sink, cell(c));
        }
        m_out.push_back('\n');
    }
    ++m_nLines;
}

void CTableTextWriter::End()
{
    // An array with no objects closes on the same line as "[]"; CSV and TSV need nothing at the
    // end.
    if (m_format == TableTextFormat::Json)
        m_out.append(m_nLines == 0 ? "]\n" : "\n]\n");
}
