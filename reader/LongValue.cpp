// Long values (memo): inline, on one page, or along a chain of pages.
//
// The row holds a 12-byte reference (LongValueRef.h): the length, the kind (80h inline, 40h on
// one page, anything else a chain), the row slot and the 3-byte page number of the (first)
// long-value row. Rows of long-value pages are found through the page's row-offset table
// (RowLocator.h). In Jet 4 every piece of a chain is a row that begins with the 4-byte link
// to the next piece (LongValueLink: its row slot, then the next page's 3-byte number, 0 ending
// the chain). A piece that fills its page starts at page offset 20, so the page's word at
// offset 21 holds only the low 16 bits of that number; the link itself is followed, which
// reaches pages past 65535. The Jet 3 memo reader takes every piece from its row's first byte
// and the next page from the page's word at offset 13. Every piece is read at the
// reference's row slot (the pieces of the chains seen in real files are each row 0 of their
// page, as their links say).
//
// Every chain is bounded by the page count, a zero or out-of-range link, a link back to a
// page it read (so a loop of any length gives each piece once), one- and two-page loops and
// the first piece that decodes to an empty text; Jet 3 also stops when the page two links
// ahead is one it read.

#include <algorithm>
#include <unordered_set>

#include "reader/Mdb3_Info.h"
#include "reader/Mdb_Info.h"

uint32_t MdbParent::NextMemoPage(uint32_t lvalPage, uint8_t row)
{
    if (m_nGeneration == 3)
        return GetPageWord(lvalPage);
    if (lvalPage == 0 || lvalPage > m_nPageCount || !ReadPage(lvalPage))
        return 0;
    RowLocation piece;
    if (LocateRow(m_format, m_pPageBuffer.get(), row, piece) != RowRefusal::None ||
        piece.Length() < LONG_VALUE_LINK_SIZE)
        return 0;
    return ReadLongValueLink(m_pPageBuffer.get() + piece.start).page;
}

std::u16string MdbParent::ReadMemoText(int col, RowCells& cells, int32_t page)
{
    std::u16string result;
    if (col < 0 || static_cast<size_t>(col) >= cells.size() || !ReadPage(page))
        return result;
    RowCell& cell = cells[static_cast<size_t>(col)];
    LongValueRef ref;
    if (ReadLongValueRef(m_pPageBuffer.get(), m_nPageSize, cell.pageOffset, ref) != LongValueRefusal::None) {
        FreeBuffer(cell.data);
        return result;
    }
    const int64_t h = cell.pageOffset;
    uint32_t lvalPage = ref.page;
    const uint8_t row = ref.row;
    cell.length = static_cast<int32_t>(ref.length);

    if (lvalPage == 0 && ref.kind == LVAL_INLINE) {
        // The value follows the reference; what would pass the page end is not taken.
        const uint8_t* value = m_pPageBuffer.get() + h + LONG_VALUE_REF_SIZE;
        cell.pageOffset = static_cast<int32_t>(h + 4);
        FreeBuffer(cell.data);
        const int64_t available = static_cast<int64_t>(m_nPageSize) - h - LONG_VALUE_REF_SIZE;
        const int32_t count = static_cast<int32_t>(std::min<int64_t>(ref.length, available));
        if (count > 0) {
            cell.TakeBytes(value, count);
            cell.length = count;
            result = DecodeText(cells, col, page);
            FreeBuffer(cell.data);
        }
        return result;
    }

    if (lvalPage > m_nPageCount) {
        FreeBuffer(cell.data);
        return result;
    }
    if (ref.kind == LVAL_SINGLE_PAGE)
        return ReadMemoRow(cells, col, ref.kind, lvalPage, row);

    std::unordered_set<uint32_t> visited;
    const bool jet3 = m_nGeneration == 3;
    uint64_t pieces = 0;
    while (lvalPage != 0) {
        const std::u16string piece = ReadMemoRow(cells, col, ref.kind, lvalPage, row);
        result += piece;
        visited.insert(lvalPage);
        if (piece.empty())
            break;
        FreeBuffer(cell.data);
        ++pieces;
        lvalPage = NextMemoPage(lvalPage, row);
        if (lvalPage == 0 || lvalPage > m_nPageCount)
            break;
        // A link back to a page already read closes a loop: its piece is not taken again.
        if (visited.count(lvalPage) != 0)
            break;
        // The page two links ahead being this page again is a loop of one or two pages.
        const uint32_t twoAhead = NextMemoPage(NextMemoPage(lvalPage, row), row);
        if (twoAhead == lvalPage)
            break;
        if (jet3 && visited.count(twoAhead) != 0)
            break;
        if (pieces > m_nPageCount)
            break;
    }
    return result;
}

std::u16string Mdb_Info::ReadMemoRow(RowCells& cells, int col, uint16_t kind, uint32_t lvalPage, uint8_t row)
{
    if (col < 0 || static_cast<size_t>(col) >= cells.size() || lvalPage > m_nPageCount || !ReadPage(lvalPage))
        return {};
    const uint8_t* buffer = m_pPageBuffer.get();
    RowLocation piece;
    if (LocateRow(m_format, buffer, row, piece) != RowRefusal::None)
        return {};

    // A memo on a single page starts at its row's first byte; chain pieces (and OLE rows)
    // begin with the four bytes of their link.
    const uint8_t type = static_cast<size_t>(col) < Columns().size() ? Columns()[static_cast<size_t>(col)].TypeCode() : 0;
    const uint32_t dataStart =
        (type == COL_MEMO && kind == LVAL_SINGLE_PAGE) ? piece.start : piece.start + LONG_VALUE_LINK_SIZE;
    const uint16_t count = static_cast<uint16_t>(piece.end - dataStart);
    if (static_cast<uint64_t>(lvalPage) * m_nPageSize + dataStart + 4 >= m_nFileLength)
        return {};

    RowCell& cell = cells[static_cast<size_t>(col)];
    cell.length = count;
    FreeBuffer(cell.data);
    if (count == 0 || count > m_nPageSize - 1)
        return {};
    // dataStart <= end <= page size here, so the piece lies on the page.
    cell.TakeBytes(buffer + dataStart, count);
    return DecodeText(cells, col, static_cast<int32_t>(lvalPage));
}

std::u16string Mdb3_Info::ReadMemoRow(RowCells& cells, int col, uint16_t, uint32_t lvalPage, uint8_t row)
{
    if (col < 0 || static_cast<size_t>(col) >= cells.size() || lvalPage > m_nPageCount || !ReadPage(lvalPage))
        return {};
    const uint8_t* buffer = m_pPageBuffer.get();
    RowLocation piece;
    if (LocateRow(m_format, buffer, row, piece) != RowRefusal::None)
        return {};

    // Every piece is taken from its row's first byte.
    const uint16_t count = static_cast<uint16_t>(piece.Length());
    if (static_cast<uint64_t>(lvalPage) * m_nPageSize + piece.start + 4 >= m_nFileLength)
        return {};

    RowCell& cell = cells[static_cast<size_t>(col)];
    cell.length = count;
    FreeBuffer(cell.data);
    if (count < 1)
        return {};
    cell.TakeBytes(buffer + piece.start, count);
    return DecodeText(cells, col, static_cast<int32_t>(lvalPage));
}
