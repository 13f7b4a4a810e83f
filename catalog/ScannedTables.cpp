// Advanced Mode table listing: every table-definition page that the whole-file page scan
// found is one table, named after its page number. The object catalog is not consulted.

#include <algorithm>
#include <climits>
#include <unordered_set>

#include "catalog/FrameCore.h"
#include "catalog/ListingText.h"
#include "reader/TableDefParts.h"

std::vector<int32_t> CFrameCore::ScannedTablePages()
{
    std::vector<int32_t> tables;
    if (!m_pReader || !m_pTdefPageArray)
        return tables;
    const std::vector<int32_t>& pages = *m_pTdefPageArray;
    const size_t count = static_cast<size_t>(
        std::min<int64_t>(std::max(m_pReader->m_nTdefCount, 0), static_cast<int64_t>(pages.size())));
    // A definition that does not fit on one page goes on on the pages that each of its pages
    // names as the next one: those pages are part of that table, not tables of their own.
    std::unordered_set<int32_t> continuations;
    for (size_t i = 0; i < count && !m_bStopRequested; ++i) {
        const uint32_t next = DefinitionNextPage(*m_pReader, pages[i]);
        if (next != 0 && next != static_cast<uint32_t>(pages[i]) && next <= INT32_MAX)
            continuations.insert(static_cast<int32_t>(next));
    }
    for (size_t i = 0; i < count && !m_bStopRequested; ++i)
        if (continuations.count(pages[i]) == 0)
            tables.push_back(pages[i]);
    return tables;
}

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
    m_ui.ProgressSetPos(0);
    m_ui.ProgressSetRange(0, count);
    AppendLog(u"Listing tables...");

    m_tableList.clear();
    // No catalog row is read: only the listed tables count as known owners of flat tables.
    m_catalogNamedPages.clear();
    const std::vector<int32_t> tables = ScannedTablePages();
    for (size_t i = 0; i < tables.size() && !m_bStopRequested; ++i) {
        m_ui.ProgressSetPos(static_cast<int64_t>(i));
        const std::u16string name = u"Table " + DecimalText(tables[i]);
        m_tableList.push_back(TableEntry{tables[i], name, false, name});
    }
    if (build != 0) {
        PublishTables({});
        DrawTables();
    }
    m_ui.ProgressSetPos(count);
    return true;
}
