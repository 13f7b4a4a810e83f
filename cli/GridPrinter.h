#pragma once
// Writes the record grid of one table as CSV, TSV or JSON: the headings, then the lines block
// by block as they are handed over, so a table is never held whole.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "CliOptions.h"
#include "RecordLines.h"
#include "Utf8Writer.h"

// Headings as JSON keys: a heading that an earlier column already has gets " (2)", " (3)" ...,
// the first number that no other heading holds, so no column overwrites another.
std::vector<std::u16string> UniqueHeadings(const std::vector<std::u16string>& headings);

class CGridPrinter {
public:
    CGridPrinter(FILE* out, const CliOptions& options);

    // Writes the headings; later calls do nothing.
    void Begin(const std::vector<std::u16string>& headings);
    // Writes the lines of a block, each with as many cells as there are headings.
    void Put(const CRecordLines& block);
    void End();

private:
    void BeginLine();
    void Field(size_t column, std::u16string_view text);
    void EndLine();

    CUtf8Writer m_out;
    CliOptions::Format m_format;
    char m_nDelimiter;
    bool m_bHeader;
    std::vector<std::u16string> m_headings;
    bool m_bBegun = false;
    size_t m_nLines = 0;
};

// Field writers of the three formats.
void PutCsvField(CUtf8Writer& out, std::u16string_view text);
void PutTsvField(CUtf8Writer& out, std::u16string_view text);
void PutJsonString(CUtf8Writer& out, std::u16string_view text);
