// Long binary (OLE) values loaded whole, as bytes.
//
// The row holds a 12-byte reference (LongValueRef): the length in bytes 0-2, the kind in
// byte 3, the row slot in byte 4 and the page number in bytes 5-7. An inline value follows
// the reference on the row's own page. A single-page value fills row R of page G. A chained
// value is a list of rows: each row begins with the 4-byte link to the next piece (row slot,
// then the 3-byte page number; page 0 ends the list), followed by the piece's bytes.
//
// Every piece is bounded by its row on its page, the object by its stated length, and the
// chain by the page count and by the pieces already visited, so a damaged chain ends early
// instead of looping or reading outside a page.

#include <algorithm>
#include <set>
#include <utility>

#include "MdbParent.h"

namespace {

constexpr int kReferenceSize = 12;
constexpr int kLinkSize = 4;

LongValueRef ParseReference(const uint8_t* reference)
{
    LongValueRef ref;
    ref.length = reference[0] | (reference[1] << 8) | (static_cast<uint32_t>(reference[2]) << 16);
    ref.kind = reference[3];
    ref.row = reference[4];
    ref.page = reference[5] | (reference[6] << 8) | (static_cast<uint32_t>(reference[7]) << 16);
    return ref;
}

// Finds row `row` of the page in the buffer: its start and end on the page, or false when the
// row-offset table does not describe a row that lies on the page.
bool LocateLongValueRow(const uint8_t* page, uint32_t pageSize, uint8_t row, uint32_t& start, uint32_t& end)
{
    const uint32_t table = pageSize == 4096 ? 14 : 10;  // first entry of the row-offset table
    const uint32_t rowCount = page[table - 2] | (page[table - 1] << 8);
    if (row >= rowCount || table + 2u * row + 2 > pageSize)
        return false;
    // Offsets carry flags in their top bits; 13 bits are enough for a 4096-byte page.
    start = (page[table + 2 * row] | (page[table + 2 * row + 1] << 8)) & 0x1FFFu;
    end = row == 0 ? pageSize : (page[table + 2 * row - 2] | (page[table + 2 * row - 1] << 8)) & 0x1FFFu;
    return start >= table && start < end && end <= pageSize;
}

}  // namespace

bool MdbParent::ReadLongBinaryRow(std::vector<uint8_t>& object, const LongValueRef& ref)
{
    if (ref.page == 0 || ref.page > m_nPageCount || !ReadPage(ref.page))
        return false;
    uint32_t start = 0, end = 0;
    if (!LocateLongValueRow(m_pPageBuffer.get(), m_nPageSize, ref.row, start, end))
        return false;
    const size_t wanted = ref.length > object.size() ? ref.length - object.size() : 0;
    const size_t count = std::min<size_t>(end - start, wanted);
    object.insert(object.end(), m_pPageBuffer.get() + start, m_pPageBuffer.get() + start + count);
    return true;
}

uint16_t MdbParent::ReadLongBinaryPage(std::vector<uint8_t>& object, LongValueRef& ref)
{
    const uint32_t page = ref.page;
    ref.page = 0;
    if (page == 0 || page > m_nPageCount || !ReadPage(page))
        return 0;
    uint32_t start = 0, end = 0;
    if (!LocateLongValueRow(m_pPageBuffer.get(), m_nPageSize, ref.row, start, end) || end - start < kLinkSize)
        return 0;
    const uint8_t* link = m_pPageBuffer.get() + start;
    const size_t wanted = ref.length > object.size() ? ref.length - object.size() : 0;
    const size_t count = std::min<size_t>(end - start - kLinkSize, wanted);
    object.insert(object.end(), link + kLinkSize, link + kLinkSize + count);
    ref.row = link[0];
    ref.page = link[1] | (link[2] << 8) | (static_cast<uint32_t>(link[3]) << 16);
    return static_cast<uint16_t>(count);
}

bool MdbParent::ReadLongBinary(int col, RowCells& cells, int32_t page)
{
    if (col < 0 || static_cast<size_t>(col) >= cells.size() || !ReadPage(page))
        return false;
    RowCell& cell = cells[static_cast<size_t>(col)];
    const int64_t h = cell.pageOffset;
    if (h < 0 || h + kReferenceSize > static_cast<int64_t>(m_nPageSize)) {
        FreeBuffer(cell.data);
        cell.length = 0;
        return false;
    }
    const uint8_t* reference = m_pPageBuffer.get() + h;
    LongValueRef ref = ParseReference(reference);

    std::vector<uint8_t> object;
    bool whole = false;
    if (ref.kind == LVAL_INLINE) {
        const size_t available = m_nPageSize - static_cast<size_t>(h) - kReferenceSize;
        const size_t count = std::min<size_t>(ref.length, available);
        object.assign(reference + kReferenceSize, reference + kReferenceSize + count);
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
