// Advanced Mode table listing: every table-definition page that the whole-file page scan
// found is one table, named after its page number. The object catalog is not consulted.

#include <algorithm>
#include <climits>
#include <unordered_set>

#include "catalog/FrameCore.h"
#include "catalog/ListingText.h"
#include "reader/TableDefParts.h"

bool CFrameCore::ListScannedTables(int build)
{
    m_pTdefPageArray.reset();
    AppendLog(u"Currently scanning data definition pages...");
    int count = 0;
    if (m_pReader) {
        m_pTdefPageArray = m_pReader->ScanAllPages();
        if (m_pTdefPageArray)
            count = static_cast<int>(
                std::min<int64_t>(std::max(m_pReader->m_nTdefCount, 0), static_cast<int64_t>(m_pTdefPageArray->size())));
    }
    // A definition that does not fit on one page goes on on the pages that each of its pages
    // names as the next one: those pages are part of that table, not tables of their own.
    std::unordered_set<int32_t> continuations;
    for (int i = 0; i < count && !m_bStopRequested; ++i) {
        const int32_t page = (*m_pTdefPageArray)[i];
        const uint32_t next = DefinitionNextPage(*m_pReader, page);
        if (next != 0 && next != static_cast<uint32_t>(page) && next <= INT32_MAX)
            continuations.insert(static_cast<int32_t>(next));
    }

    m_ui.ProgressSetPos(0);
    m_ui.ProgressSetRange(0, count);
    AppendLog(u"Listing tables...");

    m_tableList.clear();
    for (int i = 0; i < count && !m_bStopRequested; ++i) {
        m_ui.ProgressSetPos(i);
        const int32_t page = (*m_pTdefPageArray)[i];
        if (continuations.count(page) != 0)
            continue;
        const std::u16string name = u"Table " + DecimalText(page);
        m_tableList.push_back(TableEntry{page, name, false, name});
    }
    if (build != 0) {
        PublishTables({});
        DrawTables();
    }
    m_ui.ProgressSetPos(count);
    return true;
}
