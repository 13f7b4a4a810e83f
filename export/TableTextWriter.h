#pragma once
// One table's lines as CSV, TSV or JSON text, in the shape that `pagelens-cli records` writes
// them: a line of headings (CSV, TSV) or an array of objects keyed by the headings (JSON),
// fields by the rules of FieldWriters.h. The viewer's "Save Table As..." writes through it.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class TableTextFormat { Csv, Tsv, Json };

// Headings as JSON keys: a heading that an earlier column already has gets " (2)", " (3)" ...,
// the first number that no other heading holds, so no column overwrites another.
std::vector<std::u16string> UniqueHeadings(const std::vector<std::u16string>& headings);

// Appends UTF-8 text to a string; the caller takes it out (and clears it) as it grows.
class CTableTextWriter {
public:
    CTableTextWriter(TableTextFormat format, std::string& out) : m_format(format), m_out(out) {}

    void Begin(const std::vector<std::u16string>& headings);
    // One line: the cell of each heading's column.
    void Line(const std::function<std::u16string_view(size_t column)>& cell);
    void End();

private:
    TableTextFormat m_format;
    std::string& m_out;
    std::vector<std::u16string> m_headings;
    size_t m_nLines = 0;
};
