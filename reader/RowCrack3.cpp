// Splitting one Jet 3 row into value cells.
//
// Row layout (S = first byte, E = last byte): u8 column count at S; fixed-length values at
// S + 1 + fixed offset; at the end, from E down, the null mask, the u8 count of
// variable-length columns, one segment byte per 256-byte boundary that the row crosses,
// the one-byte variable offsets (offset k at the first offset position - k) and the
// end-of-data byte. One-byte offsets count within a 256-byte segment of the row, so the
// absolute offsets of a longer row are rebuilt by accumulating the value lengths.
//
// A row of a table without variable-length columns has none of that tail but the mask:
// its last fixed byte lies right before the mask. A row stores the columns whose column
// number is below its column count; a column numbered beyond it was added later.

#include "reader/Mdb3_Info.h"
#include "reader/RowBytes.h"

RowCells Mdb3_Info::CrackRow(int64_t start, int64_t end)
{
    RowCells cells;
    CrackRowInto(start, end, cells);
    return cells;
}

bool Mdb3_Info::CrackRowInto(int64_t start, int64_t end, RowCells& cells)
{
    const std::vector<ColumnDef>& columns = m_columns3;
    m_crackRefusal = CrackRefusal::None;
    const size_t count = TdefColumnCount();
    if (count == 0 || count > 255 || count > columns.size())
        return RefuseRow(CrackRefusal::NoColumns, cells);
    if (start < 0 || start == kJet3Format.pageSize)
        return RefuseRow(CrackRefusal::StartOffPage, cells);
    if (start > kJet3Format.pageSize)
        start %= kJet3Format.pageSize;
    if (!ReadPage(m_nCurrentPage))
        return RefuseRow(CrackRefusal::PageUnreadable, cells);
    const uint8_t* page = m_pPageBuffer.get();
    int64_t S = start;
    const int64_t E = end;

    const uint8_t rowCols = page[S];
    if (rowCols == 0)
        return RefuseRow(CrackRefusal::NoColumnCount, cells);
    const int64_t maskSize = (static_cast<int64_t>(rowCols) - 1) / 8 + 1;
    const int64_t maskStart = E - maskSize + 1;
    if (maskStart < 0 || maskStart > kJet3Format.pageSize)
        return RefuseRow(CrackRefusal::MaskOffPage, cells);

    size_t varColumns = 0;
    for (size_t j = 0; j < count; ++j)
        if (!columns[j].IsFixed())
            ++varColumns;
    // The count of variable-length columns and the area below it must lie on the page.
    int64_t rowVarCols = 0;
    const int64_t countPos = E - maskSize;
    if (varColumns > 0) {
        if (countPos < 0 || countPos >= kJet3Format.pageSize)
            return RefuseRow(CrackRefusal::VariableOffsetsOffPage, cells);
        rowVarCols = page[countPos];
        const int64_t varArea = countPos - 1 - rowVarCols;
        if (varArea < 0 || varArea > kJet3Format.pageSize)
            return RefuseRow(CrackRefusal::VariableOffsetsOffPage, cells);
    }

    ResetCells(cells, count);
    int64_t fixedEnd = 1;  // end of the fixed area, relative to S
    for (size_t j = 0; j < count; ++j) {
        const ColumnDef& column = columns[j];
        RowCell& cell = cells[j];
        cell.columnIndex = static_cast<uint16_t>(j);
        cell.fixedFlag = column.IsFixed() ? 1 : 0;
        const uint16_t number = column.ColumnNumber();
        const int64_t maskByte = maskStart + number / 8;
        if (maskStart == 0 || maskByte >= kJet3Format.pageSize || number >= rowCols)
            cell.nullFlag = 1;
        else
            cell.nullFlag = ((page[maskByte] >> (number % 8)) & 1) ? 0 : 1;
        if (cell.fixedFlag) {
            cell.length = column.Length();
            if (column.TypeCode() != COL_BOOLEAN)
                fixedEnd += column.Length();
        }
    }

    // Fixed-length values: only those that the row stores and whose mask bit is set.
    for (size_t j = 0; j < count; ++j) {
        if (!cells[j].fixedFlag)
            continue;
        RowCell& cell = cells[j];
        if (columns[j].ColumnNumber() < rowCols) {
            const uint16_t fixedOffset = columns[j].FixedOffset();
            cell.pageOffset = static_cast<int32_t>(S + fixedOffset);
            if (cell.nullFlag == 0 && cell.length > 0 && cell.length < static_cast<int64_t>(kJet3Format.pageSize))
                TakeValueBytes(cell, page, kJet3Format.pageSize, S + 1 + fixedOffset, cell.length, 1);
        } else {
            NotStored(cell);
        }
    }
    if (varColumns == 0)
        return true;

    // Segment bytes: one per 256-byte boundary crossed. Their number is worked out from the
    // row's length and, for a fixed area of 256 bytes or more, from the fixed area's end.
    int64_t rowSegments = 0;
    int64_t jumps = 0;
    if (fixedEnd >= 256) {
        if (E > S)
            rowSegments = (E - S) / 256;
        jumps = 1;
        S += 256 * (fixedEnd / 256);
    }
    int64_t pos = S;
    while (pos + 256 < E - maskSize - 1 - rowVarCols - jumps) {
        pos += 256;
        ++jumps;
    }
    if (pos >= 256 && rowSegments != 0 && rowSegments != jumps)
        jumps = rowSegments;

    int64_t P = E - maskSize - jumps - 1;  // the first variable offset
    auto onPage = [](int64_t at) { return at >= 0 && at < kJet3Format.pageSize; };
    if (!onPage(P))
        return true;
    if (page[P] == 0xFF) {
        --P;
        if (!onPage(P))
            return true;
    }
    int64_t cur = page[P];
    if (cur == 0 && rowVarCols != 0) {
        // Offsets of leading empty values read 0 (or FFh): step over them.
        do {
            --P;
            if (!onPage(P))
                return true;
            cur = page[P];
        } while (cur == 0 || cur == 0xFF);
        if (S != pos) {
            --P;
            if (!onPage(P))
                return true;
            cur = page[P];
        }
    }
    if (!onPage(P - rowVarCols))
        return true;
    const int64_t eod = page[P - rowVarCols];

    int64_t v = 0;
    for (size_t j = 0; j < count; ++j) {
        if (cells[j].fixedFlag)
            continue;
        RowCell& cell = cells[j];
        ++v;
        if (v > rowVarCols) {
            NotStored(cell);
            continue;
        }
        const int64_t next = v == rowVarCols ? eod : PageU8(page, kJet3Format.pageSize, P - v);
        int64_t length = next - cur;
        if (length == 0)
            continue;
        while (length < 0)
            length += 256;
        cell.pageOffset = static_cast<int32_t>(S + cur);
        cell.length = static_cast<int32_t>(length);
        if (S + cur + length <= kJet3Format.pageSize)
            cell.TakeBytes(page + S + cur, cell.length, 2);
        cur += length;
    }
    return true;
}
