// Long values (memo): inline, on one page, or along a chain of pages.
//
// The row holds a 12-byte reference: u16 length, u16 flags (8000h inline, 4000h on one
// page, anything else a chain), the row slot and the 3-byte page number of the (first)
// long-value page. In Jet 4 every piece of a chain is a row that begins with the 4-byte link
// to the next piece: its row slot, then the next page's 3-byte number (0 ends the chain). A
// piece that fills its page starts at page offset 20, so the page's word at offset 21 holds
// only the low 16 bits of that number; the link itself is followed, which reaches pages past
// 65535. Jet 3 pieces carry no link bytes: the next page is the page's word at offset 13.
// Every piece is read at the reference's row slot (the pieces of the chains seen in real
// files are each row 0 of their page, as their links say).
//
// Every chain is bounded by the page count, a zero or out-of-range link, a link back to a
// page it read (so a loop of any length gives each piece once), one- and two-page loops and
// the first piece that decodes to an empty text; Jet 3 also stops when the page two links
// ahead is one it read.

#include <unordered_set>

#include "Mdb3_Info.h"
#include "Mdb_Info.h"

namespace {

constexpr uint16_t kLvalInline = 0x8000;
constexpr uint16_t kLvalSinglePage = 0x4000;
constexpr int kReferenceSize = 12;
constexpr uint32_t kJet4PageSize = 4096;
constexpr uint32_t kLinkSize = 4;

// Where row `row` of a Jet 4 long-value page lies. A row ends where the row before it starts.
// That offset may be 4096 itself (an empty row at the page end, left by a deletion: entry
// D000h), so it keeps 13 bits; only the deleted and lookup bits above them are dropped. A
// start with the lookup bit or beyond the page keeps 12 bits. False for a zero entry or an
// end beyond the page.
bool Jet4MemoRowBounds(const uint8_t* page, uint8_t row, uint32_t& start, uint32_t& end)
{
    end = row != 0 ? ReadU16(page + 12 + 2 * row) & 0x1FFF : kJet4PageSize;
    uint16_t entry = ReadU16(page + 14 + 2 * row);
    if (end == 0 || end > kJet4PageSize || entry == 0)
        return false;
    if ((entry & 0x4000) != 0 || entry > kJet4PageSize)
        entry &= 0xFFF;
    start = entry;
    return true;
}

}  // namespace

uint32_t MdbParent::NextMemoPage(uint32_t lvalPage, uint8_t row)
{
    if (m_nGeneration == 3)
        return GetPageWord(lvalPage);
    if (lvalPage == 0 || lvalPage > m_nPageCount || !ReadPage(lvalPage))
        return 0;
    uint32_t start = 0, end = 0;
    if (!Jet4MemoRowBounds(m_pPageBuffer.get(), row, start, end) || start + kLinkSize > end)
        return 0;
    // end <= 4096, so the link lies on the page.
    const uint8_t* link = m_pPageBuffer.get() + start;
    return link[1] | (link[2] << 8) | (static_cast<uint32_t>(link[3]) << 16);
}

std::u16string MdbParent::ReadMemoText(int col, RowCells& cells, int32_t page)
{
    std::u16string result;
    if (col < 0 || static_cast<size_t>(col) >= cells.size() || !ReadPage(page))
        return result;
    RowCell& cell = cells[static_cast<size_t>(col)];
    const int64_t pageSize = m_nPageSize;
    const int64_t h = cell.pageOffset;
    if (h < 0 || h + kReferenceSize > pageSize) {
        FreeBuffer(cell.data);
        return result;
    }
    const uint8_t* reference = m_pPageBuffer.get() + h;
    const uint16_t length = ReadU16(reference);
    const uint16_t flags = ReadU16(reference + 2);
    const uint8_t row = reference[4];
    uint32_t lvalPage = reference[5] | (reference[6] << 8) | (static_cast<uint32_t>(reference[7]) << 16);
    cell.length = length;

    if (lvalPage == 0 && flags == kLvalInline) {
        // The value follows the reference; what would pass the page end is not taken.
        cell.pageOffset = static_cast<int32_t>(h + 4);
        FreeBuffer(cell.data);
        const int32_t available = static_cast<int32_t>(pageSize - h - kReferenceSize);
        const int32_t count = length < available ? length : available;
        if (count > 0) {
            cell.TakeBytes(reference + kReferenceSize, count);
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
    if (flags == kLvalSinglePage)
        return ReadMemoRow(cells, col, flags, lvalPage, row);

    std::unordered_set<uint32_t> visited;
    const bool jet3 = m_nGeneration == 3;
    uint64_t pieces = 0;
    while (lvalPage != 0) {
        const std::u16string piece = ReadMemoRow(cells, col, flags, lvalPage, row);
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

std::u16string Mdb_Info::ReadMemoRow(RowCells& cells, int col, uint16_t flags, uint32_t lvalPage, uint8_t row)
{
    if (col < 0 || static_cast<size_t>(col) >= cells.size() || lvalPage > m_nPageCount || !ReadPage(lvalPage))
        return {};
    const uint8_t* buffer = m_pPageBuffer.get();
    uint32_t start = 0, end = 0;
    if (!Jet4MemoRowBounds(buffer, row, start, end))
        return {};

    // A memo on a single page starts at its row's first byte; chain pieces (and OLE rows)
    // begin with the four bytes of their link.
    const uint8_t type = static_cast<size_t>(col) < Columns().size() ? Columns()[static_cast<size_t>(col)].TypeCode() : 0;
    const uint32_t dataStart = (type == COL_MEMO && flags == kLvalSinglePage) ? start : start + kLinkSize;
    const uint16_t count = static_cast<uint16_t>(end - dataStart);
    if (static_cast<uint64_t>(lvalPage) * 4096 + dataStart + 4 >= m_nFileLength)
        return {};

    RowCell& cell = cells[static_cast<size_t>(col)];
    cell.length = count;
    FreeBuffer(cell.data);
    if (count == 0 || count > 4095)
        return {};
    // dataStart <= end <= 4096 here, so the piece lies on the page.
    cell.TakeBytes(buffer + dataStart, count);
    return DecodeText(cells, col, static_cast<int32_t>(lvalPage));
}

std::u16string Mdb3_Info::ReadMemoRow(RowCells& cells, int col, uint16_t, uint32_t lvalPage, uint8_t row)
{
    if (col < 0 || static_cast<size_t>(col) >= cells.size() || lvalPage > m_nPageCount || !ReadPage(lvalPage))
        return {};
    const uint8_t* buffer = m_pPageBuffer.get();
    const uint16_t end = row != 0 ? ReadU16(buffer + 8 + 2 * row) & 0xFFF : 2048;
    uint16_t start = ReadU16(buffer + 10 + 2 * row);
    if (end == 0 || start == 0)
        return {};
    if ((start & 0x4000) != 0)
        start &= 0xFFF;
    else if (start > 2048)
        start &= 0x7FF;

    // Jet 3 pieces carry no link bytes: every piece starts at its row's first byte.
    const uint16_t count = static_cast<uint16_t>(end - start);
    if (static_cast<uint64_t>(lvalPage) * 2048 + start + 4 >= m_nFileLength)
        return {};

    RowCell& cell = cells[static_cast<size_t>(col)];
    cell.length = count;
    FreeBuffer(cell.data);
    if (count < 1 || start + static_cast<uint32_t>(count) > 2048)
        return {};
    cell.TakeBytes(buffer + start, count);
    return DecodeText(cells, col, static_cast<int32_t>(lvalPage));
}
