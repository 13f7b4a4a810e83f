// Long binary (OLE) values loaded whole, as bytes.
//
// The row holds a 12-byte reference (LongValueRef.h): the length, the kind, the row slot and
// the page number. An inline value follows the reference on the row's own page. A single-page
// value fills row R of page G. A chained value is a list of rows: each row begins with the
// 4-byte link to the next piece (LongValueLink: row slot, then the 3-byte page number; page 0
// ends the list), followed by the piece's bytes. Rows are found through their page's
// row-offset table (RowLocator.h); an empty row holds no piece.
//
// Every piece is bounded by its row on its page, the object by its stated length, and the
// chain by the page count and by the pieces already visited, so a damaged chain ends early
// instead of looping or reading outside a page.

#include <algorithm>
#include <set>
#include <utility>

#include "reader/MdbParent.h"

namespace {

// Finds row `row` of the page in the buffer: false when the row-offset table does not
// describe a row that lies on the page, or describes an empty one.
bool LocateLongValueRow(const JetFormat& format, const uint8_t* page, uint8_t row, RowLocation& at)
{
    return LocateRow(format, page, row, at) == RowRefusal::None && at.start < at.end;
}

}  // namespace

bool MdbParent::ReadLongBinaryRow(std::vector<uint8_t>& object, const LongValueRef& ref)
{
    if (ref.page == 0 || ref.page > m_nPageCount || !ReadPage(ref.page))
        return false;
    RowLocation at;
    if (!LocateLongValueRow(m_format, m_pPageBuffer.get(), ref.row, at))
        return false;
    const size_t wanted = ref.length > object.size() ? ref.length - object.size() : 0;
    const size_t count = std::min<size_t>(at.Length(), wanted);
    object.insert(object.end(), m_pPageBuffer.get() + at.start, m_pPageBuffer.get() + at.start + count);
    return true;
}

uint16_t MdbParent::ReadLongBinaryPage(std::vector<uint8_t>& object, LongValueRef& ref)
{
    const uint32_t page = ref.page;
    ref.page = 0;
    if (page == 0 || page > m_nPageCount || !ReadPage(page))
        return 0;
    RowLocation at;
    if (!LocateLongValueRow(m_format, m_pPageBuffer.get(), ref.row, at) || at.Length() < LONG_VALUE_LINK_SIZE)
        return 0;
    const uint8_t* piece = m_pPageBuffer.get() + at.start;
    const size_t wanted = ref.length > object.size() ? ref.length - object.size() : 0;
    const size_t count = std::min<size_t>(at.Length() - LONG_VALUE_LINK_SIZE, wanted);
    object.insert(object.end(), piece + LONG_VALUE_LINK_SIZE, piece + LONG_VALUE_LINK_SIZE + count);
    const LongValueLink next = ReadLongValueLink(piece);
    ref.row = next.row;
    ref.page = next.page;
    return static_cast<uint16_t>(count);
}

bool MdbParent::ReadLongBinary(int col, RowCells& cells, int32_t page)
{
    if (col < 0 || static_cast<size_t>(col) >= cells.size() || !ReadPage(page))
        return false;
    RowCell& cell = cells[static_cast<size_t>(col)];
    const int64_t h = cell.pageOffset;
    LongValueRef ref;
    if (ReadLongValueRef(m_pPageBuffer.get(), m_nPageSize, h, ref) != LongValueRefusal::None) {
        FreeBuffer(cell.data);
        cell.length = 0;
        return false;
    }
    const uint8_t* reference = m_pPageBuffer.get() + h;

    std::vector<uint8_t> object;
    bool whole = false;
    if (ref.kind == LVAL_INLINE) {
        const size_t available = m_nPageSize - static_cast<size_t>(h) - LONG_VALUE_REF_SIZE;
        const size_t count = std::min<size_t>(ref.length, available);
        object.assign(reference + LONG_VALUE_REF_SIZE, reference + LONG_VALUE_REF_SIZE + count);
        whole = count == ref.length;
    } else if (ref.kind == LVAL_SINGLE_PAGE) {
        whole = ReadLongBinaryRow(object, ref);
    } else {
        std::set<std::pair<uint32_t, uint8_t>> visited;
        while (ref.page != 0 && object.size() < ref.length && visited.size() <= m_nPageCount) {
            if (!visited.insert({ref.page, ref.row}).second)
                break;  // a link back to a piece already read
            if (ReadLongBinaryPage(object, ref) == 0)
                break;
        }
        whole = object.size() == ref.length;
    }
    FreeBuffer(cell.data);
    cell.TakeBytes(object.data(), static_cast<int32_t>(object.size()));
    cell.length = static_cast<int32_t>(object.size());
    return whole;
}
