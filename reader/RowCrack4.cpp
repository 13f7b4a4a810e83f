// Splitting one Jet 4 row into value cells.
//
// Row layout (S = first byte, E = last byte): u16 column count at S; fixed-length values at
// S + 2 + fixed offset; variable-length values at S + off[k]; at the end, from E down, the
// null mask (one bit per column number), the u16 count of variable-length columns, and the
// u16 offsets off[0], off[1], ... below it, the last one ending the variable data.
//
// A row stores the columns that the table had when the row was written: those whose column
// number is below the row's column count and, of the variable-length ones, those whose
// variable-column index is below the row's count of them. The column list's order plays no
// part: a column inserted between others is numbered after them.

#include "reader/Mdb_Info.h"
#include "reader/RowBytes.h"

RowCells Mdb_Info::CrackRow(int64_t start, int64_t end)
{
    RowCells cells;
    CrackRowInto(start, end, cells);
    return cells;
}

bool Mdb_Info::CrackRowInto(int64_t start, int64_t end, RowCells& cells)
{
    const std::vector<ColumnDef>& columns = m_columns4;
    m_crackRefusal = CrackRefusal::None;
    const size_t count = TdefColumnCount();
    if (count == 0 || count > 255 || count > columns.size())
        return RefuseRow(CrackRefusal::NoColumns, cells);
    if (start < 0 || start >= kJet4Format.pageSize)
        return RefuseRow(CrackRefusal::StartOffPage, cells);
    if (!ReadPage(m_nCurrentPage))
        return RefuseRow(CrackRefusal::PageUnreadable, cells);
    const uint8_t* page = m_pPageBuffer.get();
    const int64_t S = start;
    const int64_t E = end;

    cells.resize(count);
    size_t varColumns = 0;

    const uint16_t rowCols = PageU16(page, kJet4Format.pageSize, S);
    const int64_t maskSize = (static_cast<int64_t>(rowCols) - 1) / 8 + 1;
    const int64_t maskStart = E - maskSize + 1;
    const bool maskOnPage = maskStart > 0 && maskStart <= kJet4Format.pageSize;
    for (size_t j = 0; j < count; ++j) {
        const ColumnDef& column = columns[j];
        RowCell& cell = cells[j];
        cell.Clear();
        cell.columnIndex = static_cast<uint16_t>(j);
        cell.fixedFlag = column.IsFixed() ? 1 : 0;
        const uint16_t number = column.ColumnNumber();
        const int64_t maskByte = maskStart + number / 8;
        // A mask byte that is not on the page cannot say the column has a value, and a
        // column numbered beyond the row's count was added after the row was written.
        if (!maskOnPage || maskByte >= kJet4Format.pageSize || number >= rowCols)
            cell.nullFlag = 1;
        else
            cell.nullFlag = ((page[maskByte] >> (number % 8)) & 1) ? 0 : 1;
        if (cell.fixedFlag)
            cell.length = column.Length();
        else
            ++varColumns;
    }

    int64_t rowVarCols = 0;
    if (varColumns > 0) {
        const int64_t countPos = E - maskSize - 1;
        if (countPos <= 0 || countPos >= kJet4Format.pageSize)
            return true;
        rowVarCols = page[countPos];
        const int64_t eodPos = E - maskSize - 3 - 2 * rowVarCols;
        if (eodPos <= 0 || eodPos > kJet4Format.pageSize)
            return true;
    }

    const int64_t base = E - maskSize - 3;  // position of off[0]
    for (size_t j = 0; j < count; ++j) {
        RowCell& cell = cells[j];
        const ColumnDef& column = columns[j];
        if (cell.fixedFlag) {
            // A fixed-length value: every column that the row stores, null or not, at its
            // fixed offset.
            if (column.ColumnNumber() < rowCols) {
                const uint16_t fixedOffset = column.FixedOffset();
                cell.pageOffset = static_cast<int32_t>(S + fixedOffset);
                if (cell.length > 0)
                    TakeValueBytes(cell, page, kJet4Format.pageSize, S + 2 + fixedOffset, cell.length, 2);
            } else {
                NotStored(cell);
            }
            continue;
        }
        // A variable-length value, located through its variable-column index.
        const uint16_t k = column.VarIndex();
        if (column.ColumnNumber() >= rowCols || (k != 255 && k >= rowVarCols)) {
            NotStored(cell);
            continue;
        }
        if (k == 255)
            continue;
        const int64_t p = base - 2 * static_cast<int64_t>(k);
        if (p < 2 || p > kJet4Format.pageSize - 2)
            continue;
        const int64_t s = ReadU16(page + p);
        const int64_t e = ReadU16(page + p - 2);
        const int64_t length = e - s;
        const int64_t from = S + s;
        cell.pageOffset = static_cast<int32_t>(from);
        if (length > 0 && length < kJet4Format.pageSize) {
            cell.length = static_cast<int32_t>(length);
            if (from < kJet4Format.pageSize && from + length < kJet4Format.pageSize)
                cell.TakeBytes(page + from, cell.length, 2);
        } else {
            cell.length = 0;
        }
    }
    return true;
}
