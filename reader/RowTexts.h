#pragma once
// The display texts of the cells of one row, made as UTF-8 straight from the page bytes: the
// texts that FormatValue gives in display mode, converted to UTF-8, without a heap block or
// a UTF-16 string per cell. Rows of an ordinary shape in Jet 4 files are read in place; any
// other row (a Jet 3 file, a memo value, a column type the reader re-types, a value cut off
// by the page's end) is read through CrackRow and FormatValue, so the texts are the same.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reader/MdbParent.h"

class CRowTexts {
public:
    explicit CRowTexts(MdbParent& reader) : m_reader(reader) {}

    // Makes the texts of the row at `place` on the reader's current data page `page`, one per
    // column of the current table; false when the row gives no cells.
    bool Make(const RowPlace& place, int32_t page);
    // What MakeInPlaceOnly did: no row there, the texts made, or nothing made because the row
    // needs the general reading (CrackRow and FormatValue, which may change the reader's
    // table); in-place reading never changes the reader's state.
    enum class InPlace { NoRow, Made, NeedsGeneral };
    InPlace MakeInPlaceOnly(const RowPlace& place);
    // The same, but the texts stop after the first cell that is not blank: only AllBlank()
    // is then to be asked, and answers as after MakeInPlaceOnly.
    InPlace JudgeBlankInPlace(const RowPlace& place);
    // The text of column `column` alone, as Make would give it: Text(column) holds it, every
    // other cell is empty. The other values of the row are not decoded, which is what a sort
    // by one column wants. False when the row gives no cells.
    bool MakeColumn(const RowPlace& place, int32_t page, size_t column);
    // True when the last Make or MakeColumn read the row through CrackRow and FormatValue,
    // which may have changed the reader's table.
    bool ReadGenerally() const { return m_bGeneral; }
    size_t Count() const { return m_ends.size(); }
    // The text of cell `col`, empty for a column the row has no cell for.
    std::string_view Text(size_t col) const
    {
        if (col >= m_ends.size())
            return {};
        const size_t begin = col == 0 ? 0 : m_ends[col - 1];
        return std::string_view(m_text).substr(begin, m_ends[col] - begin);
    }
    // True when every cell is blank (empty, one blank or "False"): the record list leaves
    // such a row out.
    bool AllBlank() const { return m_nBlank == m_ends.size(); }

private:
    enum class Outcome { NoRow, Done, Other };
    // Where one value of the row lies: null when the row gives it no bytes.
    struct Span {
        const uint8_t* data = nullptr;
        int32_t length = 0;
        bool null = false;
    };
    Outcome MakeInPlace(const RowPlace& place);
    bool MakeGeneral(const RowPlace& place, int32_t page);
    void EndCell();
    bool Wanted(size_t column) const { return m_nOnlyColumn == SIZE_MAX || m_nOnlyColumn == column; }
    void AppendText(const uint8_t* bytes, int32_t length);

    MdbParent& m_reader;
    std::string m_text;             // all texts of the row, back to back
    std::vector<uint32_t> m_ends;   // per cell: end of its text in m_text
    size_t m_nBlank = 0;
    bool m_bStopAtNonBlank = false;
    bool m_bGeneral = false;
    size_t m_nOnlyColumn = SIZE_MAX;  // while MakeColumn runs: the one column made
    std::vector<Span> m_spans;
    std::vector<char16_t> m_units;  // a text's UTF-16 units on their way to UTF-8
};
