// Whole-file page scan: every page is read once, in file order, and classified by its type
// byte. Data pages (type 1) are attributed to the table-definition page stored at offset 4;
// table-definition pages (type 2) are collected.

#include "reader/MdbParent.h"

#include <algorithm>

namespace {

// Tells, in file order, whether a page lies wholly in a hole of a sparse file. Such a page
// reads as zeros, an empty page, so the scan takes it as one without reading it: a damaged
// copy with gigabytes of unwritten tail is scanned in the time of its stored pages. The file
// is asked once per stored run and once per hole, not once per page.
class CHoleRuns {
public:
    explicit CHoleRuns(const CReadOnlyFile& file) : m_file(file) {}

    bool InHole(uint64_t begin, uint64_t end)
    {
        if (begin >= m_nHoleBegin && end <= m_nHoleEnd)
            return true;
        if (begin >= m_nStoredBegin && begin < m_nStoredEnd)
            return false;
        const uint64_t stored = m_file.StoredFrom(begin);
        if (stored >= end) {
            m_nHoleBegin = begin;
            m_nHoleEnd = stored;
            return true;
        }
        m_nStoredBegin = begin;
        m_nStoredEnd = std::max(m_file.HoleFrom(stored), end);
        return false;
    }

private:
    const CReadOnlyFile& m_file;
    uint64_t m_nHoleBegin = 0;  // a known hole: [begin, end)
    uint64_t m_nHoleEnd = 0;
    uint64_t m_nStoredBegin = 0;  // a known run of stored bytes: [begin, end)
    uint64_t m_nStoredEnd = 0;
};

}  // namespace

std::shared_ptr<std::vector<int32_t>> MdbParent::ScanAllPages()
{
    m_pageOwners.clear();
    m_pageRowCounts.clear();
    ForgetUsageMap();
    ComputePageGeometry();
    m_nTdefCount = 0;

    const uint64_t capacity = m_nPageCount / 2;
    if (capacity == 0) {
        m_pTdefPages.reset();
        return nullptr;
    }
    // Page numbers are signed 32-bit numbers in the format: pages beyond the largest one
    // cannot belong to any table.
    const uint64_t scanned = std::min<uint64_t>(m_nPageCount, INT32_MAX);
    auto tdefPages = std::make_shared<std::vector<int32_t>>();
    tdefPages->reserve(static_cast<size_t>(std::min<uint64_t>(capacity, 1u << 20)));
    m_pageOwners.reserve(static_cast<size_t>(scanned));
    m_pageRowCounts.reserve(static_cast<size_t>(scanned));

    SendProgress(WM_PROGRESS_RESET, 0, static_cast<int64_t>(scanned));
    const uint8_t* buffer = m_pPageBuffer.get();
    const uint64_t progressBias = m_nGeneration == 3 ? 1 : 0;
    // Holes are taken as empty pages only where a page is read as stored; a decoded hole
    // is what the decoding makes of zeros.
    CHoleRuns holes(m_file);
    const bool plainReads = !DecodesPages();
    const uint64_t base = m_nGeneration == 3 ? 0 : static_cast<uint64_t>(m_nBaseOffset);
    bool holePage = false;
    for (uint64_t i = 0; i < scanned; ++i) {
        if (StopRequested())
            break;
        SendProgress(WM_PROGRESS_SETPOS, i + progressBias, 0);
        if (i == 0 || holePage) {
            m_pageOwners.push_back(0);
            m_pageRowCounts.push_back(0);
        } else {
            const PageType type = PageTypeOf(buffer);
            m_pageOwners.push_back(type == PageType::Data ? ReadI32(buffer + kPageOwnerAt) : 0);
            m_pageRowCounts.push_back(PageRowCount(m_format, buffer));
            if (type == PageType::TableDefinition)
                tdefPages->push_back(static_cast<int32_t>(i));
        }
        const uint64_t next = (i + 1) * m_nPageSize + base;
        holePage = plainReads && holes.InHole(next, next + m_nPageSize);
        if (!holePage)
            ReadPage(static_cast<int64_t>(i + 1));
    }
    m_nTdefCount = static_cast<int32_t>(tdefPages->size());
    SendProgress(WM_PROGRESS_SETPOS, scanned, 0);
    m_pTdefPages = tdefPages;
    return tdefPages;
}
