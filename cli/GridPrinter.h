#pragma once
// Writes the rows of one table as CSV, TSV or JSON: the headings, then the lines block by block
// as they are handed over, so a table is never held whole: the display texts of the record
// list's lines, or with --values data the typed values of each row.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/ComplexCellValues.h"
#include "cli/CliOptions.h"
#include "reader/DataValue.h"
#include "catalog/RecordLines.h"
#include "reader/RowTexts.h"
#include "cli/Utf8Writer.h"
#include "export/TableTextWriter.h"


class CGridPrinter {
public:
    CGridPrinter(FILE* out, const CliOptions& options);

    // Writes the headings; later calls do nothing. The first `tableColumns` headings are the
    // table's columns (the rest, the status column, always comes from the lines' texts);
    // `omitted` marks table columns left out altogether (binary columns with --binary omit).
    void Begin(const std::vector<std::u16string>& headings, size_t tableColumns = 0,
               const std::vector<bool>& omitted = {});
    // Marks the table columns whose binary values are OLE objects written as their unwrapped
    // file's name and size (--ole file): "NAME (1,234 bytes)", in JSON {"name", "size"}.
    void SetOleFileColumns(std::vector<bool> columns) { m_oleFiles = std::move(columns); }
    // Writes the lines of a block, each with as many cells as there are headings.
    void Put(const CRecordLines& block);
    // Writes one row of data values (one per table column) and its status text, which goes
    // to the status column when there is one.
    void PutValues(const std::vector<DataValue>& values, std::u16string_view status);
    // The same where some columns are complex cells, which `complex` holds by column (a
    // column without entries there is written from `values`): in JSON an array (an
    // attachment's files as {"name", "type", "size"}, a multi-value field's typed values, a
    // version history's {"date", "text"}), in CSV and TSV the entries joined by "; ".
    struct ComplexField {
        ComplexKind kind = ComplexKind::Unknown;
        const std::vector<ComplexEntry>* entries = nullptr;
    };
    void PutValues(const std::vector<DataValue>& values, std::u16string_view status,
                   const std::vector<ComplexField>& complex);
    // Writes one line of the record list from a row's display texts: the cells of the first
    // `tableColumns` headings (as given to Begin) from `texts`, a later one (the status
    // column) from `status`, both UTF-8.
    void PutTexts(const CRowTexts& texts, std::string_view status);
    void End();

private:
    void BeginLine();
    // The separator (and in JSON the key) in front of a column's value.
    void FieldStart(size_t column);
    void Field(size_t column, std::u16string_view text);
    void FieldUtf8(size_t column, std::string_view text);
    void Value(size_t column, const DataValue& value);
    void ComplexValue(size_t column, const ComplexField& field);
    // A value as JSON, without a key in front of it.
    void JsonValue(const DataValue& value);
    void OleFileValue(size_t column, const std::vector<uint8_t>& bytes);
    void EndLine();
    bool Omitted(size_t column) const { return column < m_omitted.size() && m_omitted[column]; }

    CUtf8Writer m_out;
    CliOptions::Format m_format;
    char m_nDelimiter;
    bool m_bHeader;
    std::vector<std::u16string> m_headings;
    bool m_bBegun = false;
    bool m_bFirstField = true;
    size_t m_nLines = 0;
    size_t m_nTableColumns = 0;
    std::vector<bool> m_omitted;
    std::vector<bool> m_oleFiles;
    std::optional<std::string> m_nullText;
    CliOptions::Binary m_binary;
};

// Base64 (RFC 4648, with padding) of a byte block.
std::string Base64Text(const std::vector<uint8_t>& bytes);
