// The shape test of a row against the current table (RowFit.h).

#include "reader/RowFit.h"

#include <algorithm>

#include "reader/ByteOrder.h"
#include "reader/MdbParent.h"
#include "reader/ValueText.h"

namespace {

// The layout of the columns that a row with `rowCols` columns stores.
struct StoredColumns {
    int64_t fixedEnd = 0;      // end of the fixed-length values, from the first fixed byte
    int64_t variable = 0;      // variable-length columns that the row must hold
    bool tableHasVariable = false;
};

StoredColumns StoredColumnsOf(const std::vector<ColumnDef>& columns, uint16_t rowCols)
{
    StoredColumns stored;
    for (const ColumnDef& column : columns) {
        if (!column.IsFixed())
            stored.tableHasVariable = true;
        if (column.ColumnNumber() >= rowCols)
            continue;  // added after the row was written
        if (!column.IsFixed())
            ++stored.variable;
        else if (column.TypeCode() != COL_BOOLEAN)  // a Yes/No value lives in the null mask
            stored.fixedEnd = std::max<int64_t>(stored.fixedEnd, column.FixedOffset() + column.Length());
    }
    return stored;
}

// The offsets of the variable-length values, rising from `low` (relative to the row's first
// byte) and ending no later than `high`. offsetAt(k) gives offset k, k = 0 .. count (the last
// one is the end of the data).
template <class OffsetAt>
RowFit CheckOffsets(int64_t count, int64_t low, int64_t high, OffsetAt offsetAt)
{
    int64_t previous = low;
    for (int64_t k = 0; k <= count; ++k) {
        const int64_t offset = offsetAt(k);
        if (offset < previous)
            return k == 0 ? RowFit::FixedArea : RowFit::VariableOffsets;
        previous = offset;
    }
    return previous <= high ? RowFit::Fits : RowFit::VariableOffsets;
}

}  // namespace

RowFit FitRowShape(const JetFormat& format, const uint8_t* page, uint32_t start, uint32_t end,
                   const std::vector<ColumnDef>& columns, uint16_t maxColumns)
{
    if (end > format.pageSize || start >= end)
        return RowFit::ColumnCount;
    const int64_t S = start;
    const int64_t E = static_cast<int64_t>(end) - 1;  // the row's last byte
    const int64_t length = E - S + 1;
    const int64_t countSize = format.rowColumnCountSize;
    if (length < countSize)
        return RowFit::ColumnCount;
    const uint16_t rowCols = countSize == 2 ? ReadU16(page + S) : page[S];
    uint32_t highest = maxColumns;
    for (const ColumnDef& column : columns)
        highest = std::max<uint32_t>(highest, column.ColumnNumber() + 1u);
    if (rowCols == 0 || rowCols > highest)
        return RowFit::ColumnCount;
    const int64_t maskSize = (rowCols + 7) / 8;
    if (countSize + maskSize > length)
        return RowFit::NullMask;

    const StoredColumns stored = StoredColumnsOf(columns, rowCols);
    const int64_t fixedEnd = countSize + stored.fixedEnd;  // relative to S
    if (!stored.tableHasVariable)
        return fixedEnd + maskSize <= length ? RowFit::Fits : RowFit::FixedArea;

    if (format.generation == 3) {
        const int64_t countPos = E - maskSize;
        if (countPos < S + countSize)
            return RowFit::VariableCount;
        const int64_t rowVarCols = page[countPos];
        if (rowVarCols > rowCols || rowVarCols < stored.variable)
            return RowFit::VariableCount;
        // One segment byte per 256-byte boundary that the row crosses, each naming the first
        // offset that lies past it (FFh: none); the one-byte offsets below them.
        const int64_t segments = (length - 1) / 256;
        const int64_t first = countPos - 1 - segments;  // offset 0
        const int64_t lowest = first - rowVarCols;      // the end of the data
        if (lowest < S + countSize)
            return RowFit::VariableOffsets;
        return CheckOffsets(rowVarCols, fixedEnd, lowest - S, [&](int64_t k) {
            int64_t offset = page[first - k];
            for (int64_t j = 0; j < segments; ++j) {
                const uint8_t crossing = page[countPos - 1 - j];
                if (crossing != 0xFF && crossing <= k)
                    offset += 256;
            }
            return offset;
        });
    }

    const int64_t countPos = E - maskSize - 1;  // u16
    if (countPos < S + countSize)
        return RowFit::VariableCount;
    const int64_t rowVarCols = ReadU16(page + countPos);
    if (rowVarCols > rowCols || rowVarCols < stored.variable)
        return RowFit::VariableCount;
    const int64_t lowest = countPos - 2 - 2 * rowVarCols;  // the u16 end of the data
    if (lowest < S + countSize)
        return RowFit::VariableOffsets;
    return CheckOffsets(rowVarCols, fixedEnd, lowest - S,
                        [&](int64_t k) { return static_cast<int64_t>(ReadU16(page + countPos - 2 - 2 * k)); });
}

namespace {

bool IsControl(char32_t c)
{
    if (c == u'\t' || c == u'\n' || c == u'\r')
        return false;
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

}  // namespace

bool IsCleanText(std::u16string_view units)
{
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF)
                return false;
            ++i;
            continue;
        }
        if ((unit >= 0xDC00 && unit <= 0xDFFF) || IsControl(unit))
            return false;
    }
    return true;
}

bool IsCleanNarrowText(const uint8_t* bytes, size_t count)
{
    // Control bytes are the same in every code page of Jet 3 text; the text ends at its first
    // zero byte, as it is read.
    for (size_t i = 0; i < count && bytes[i] != 0; ++i)
        if (bytes[i] < 0x20 ? IsControl(bytes[i]) : bytes[i] == 0x7F)
            return false;
    return true;
}

bool IsCleanJet4Text(const uint8_t* bytes, size_t count)
{
    // Decoded as the value is read (TextDecode.cpp): up to its first zero unit.
    std::u16string units(count, u'\0');
    const int n = static_cast<int>(std::min<size_t>(count, INT32_MAX));
    if (count >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)
        units.resize(CompressedTextUnits(bytes + 2, n - 2, units.data()));
    else
        units.resize(PlainTextUnits(bytes, n, units.data()));
    return IsCleanText(units);
}

RowFit MdbParent::FitRow(const RowPlace& place)
{
    if (place.start < 0 || place.end < place.start || !ReadPage(m_nCurrentPage))
        return RowFit::ColumnCount;
    const RowFit shape = FitRowShape(m_format, m_pPageBuffer.get(), static_cast<uint32_t>(place.start),
                                     static_cast<uint32_t>(place.end + 1), Columns(), TdefMaxColumns());
    if (shape != RowFit::Fits)
        return shape;
    const RowCells cells = CrackRow(place.start, place.end);
    const std::vector<ColumnDef>& columns = Columns();
    for (size_t j = 0; j < cells.size() && j < columns.size(); ++j) {
        const RowCell& cell = cells[j];
        if (columns[j].TypeCode() != COL_TEXT || !cell.IsPresent() || cell.length <= 0)
            continue;
        const size_t count = static_cast<size_t>(cell.length);
        const bool clean = m_nGeneration == 3 ? IsCleanNarrowText(cell.data.get(), count)
                                              : IsCleanJet4Text(cell.data.get(), count);
        if (!clean)
            return RowFit::Text;
    }
    return RowFit::Fits;
}
