// Whole-file page scan: every page is read once, in file order, and classified by its type
// byte. Data pages (type 1) are attributed to the table-definition page stored at offset 4;
// table-definition pages (type 2) are collected.

#include "MdbParent.h"

std::shared_ptr<std::vector<int32_t>> MdbParent::ScanAllPages()
{
    m_pageOwners.clear();
    ForgetUsageMap();
    ComputePageGeometry();
    m_nTdefCount = 0;

    const uint64_t capacity = m_nPageCount / 2;
    if (capacity == 0) {
        m_pTdefPages.reset();
        return nullptr;
    }
    auto tdefPages = std::make_shared<std::vector<int32_t>>();
    tdefPages->reserve(static_cast<size_t>(std::min<uint64_t>(capacity, 1u << 20)));
    m_pageOwners.reserve(static_cast<size_t>(m_nPageCount));

    const uint32_t count32 = static_cast<uint32_t>(m_nPageCount);
    SendProgress(WM_PROGRESS_RESET, 0, count32);
    const uint8_t* buffer = m_pPageBuffer.get();
    const uint64_t progressBias = m_nGeneration == 3 ? 1 : 0;
    for (uint64_t i = 0; i < m_nPageCount; ++i) {
        if (StopRequested())
            break;
        SendProgress(WM_PROGRESS_SETPOS, i + progressBias, 0);
        if (i == 0) {
            m_pageOwners.push_back(0);
        } else {
            const uint8_t type = buffer[0];
            m_pageOwners.push_back(type == 1 ? ReadI32(buffer + 4) : 0);
            if (type == 2)
                tdefPages->push_back(static_cast<int32_t>(i));
        }
        ReadPage(static_cast<int64_t>(i + 1));
    }
    m_nTdefCount = static_cast<int32_t>(tdefPages->size());
    SendProgress(WM_PROGRESS_SETPOS, count32, 0);
    m_pTdefPages = tdefPages;
    return tdefPages;
}
