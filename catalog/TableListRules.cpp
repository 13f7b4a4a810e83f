// Rejection and the duplicate-name rule of the table list.

#include "catalog/TableListRules.h"

#include "reader/TableDefParts.h"

// A name shorter than four characters compares unequal to "MSys", so it never counts as a system
// name.
bool IsSystemObjectName(const std::u16string& name) { return name.compare(0, 4, u"MSys") == 0; }

const char16_t* const DELETED_OBJECT_SUFFIX = u" (deleted)";

bool IsOwnedFlatTable(int32_t page, const std::vector<ComplexColumnLink>& links,
                      const std::vector<ScannedTable>& tables, const std::set<int32_t>& catalogPages)
{
    const ComplexColumnLink* link = FlatTableLink(links, page);
    // A link naming the table as its own owner does not count as ownership.
    if (link == nullptr || link->ownerPage == page)
        return false;
    // Catalog pages are checked first; the list is searched only when no catalog row names the
    // owner.
    if (catalogPages.count(link->ownerPage) != 0)
        return true;
    for (const ScannedTable& table : tables)
        if (table.page == link->ownerPage)
            return true;
    return false;
}

void MarkInternalTables(std::vector<ScannedTable>& tables, const std::vector<ComplexColumnLink>& links,
                        const std::set<int32_t>& catalogPages, bool showSystemTables)
{
    // With system tables shown the expression is false, so every internal flag is cleared rather
    // than left as it was.
    for (ScannedTable& table : tables)
        table.internal = !showSystemTables && IsOwnedFlatTable(table.page, links, tables, catalogPages);
}

bool IsCleanObjectName(const std::u16string& name)
{
    // The rule by which column names count as clean.
    return !name.empty() && IsCleanNameText(name);
}

CTableListBuilder::CTableListBuilder(std::vector<TableEntry>& list, int& position)
    : m_list(list), m_nPosition(position)
{
    // Indexing the existing entries puts names they already share into m_sharedNames before any
    // new entry arrives.
    for (int i = 0; i < static_cast<int>(m_list.size()); ++i)
        IndexEntry(i);
}

void CTableListBuilder::IndexEntry(int index)
{
    std::set<int>& holders = m_nameIndex[m_list[index].name];
    holders.insert(index);
    // The second holder makes both holders shared; from the third on, only the newcomer needs
    // adding. For example, holders {0} plus 4 gives shared {0, 4}.
    if (holders.size() == 2)
        m_sharedNames.insert(holders.begin(), holders.end());
    else if (holders.size() > 2)
        m_sharedNames.insert(index);
}

void CTableListBuilder::UnindexEntry(int index)
{
    const auto it = m_nameIndex.find(m_list[index].name);
    if (it == m_nameIndex.end())
        return;
    it->second.erase(index);
    m_sharedNames.erase(index);
    // A name left with one holder is no longer shared by it.
    if (it->second.size() == 1)
        m_sharedNames.erase(*it->second.begin());
    if (it->second.empty())
        m_nameIndex.erase(it);
}

void CTableListBuilder::RemoveLast()
{
    // Only the highest index is removed, so the indexes of all other entries stay valid.
    UnindexEntry(static_cast<int>(m_list.size()) - 1);
    m_list.pop_back();
    --m_nPosition;
}

void CTableListBuilder::Rename(int index, std::u16string name)
{
    UnindexEntry(index);
    m_list[index].name = std::move(name);
    IndexEntry(index);
}

bool CTableListBuilder::Accept(int32_t id, std::u16string name, uint64_t pageCount, bool showSystemTables)
{
    const bool system = IsSystemObjectName(name);
    if (id < 2 || static_cast<uint64_t>(id) > pageCount || name.empty() || (system && !showSystemTables)) {
        // The entry written at the running position is taken back.
        --m_nPosition;
        return false;
    }
    m_list.push_back(TableEntry{id, name, false, name});
    m_nPosition = static_cast<int>(m_list.size()) - 1;
    IndexEntry(m_nPosition);
    const size_t before = m_list.size();
    ApplyDuplicateRule();
    // Only RemoveLast shrinks the list, and it drops the new entry, so an unchanged size means the
    // entry stayed.
    return m_list.size() == before;
}

void CTableListBuilder::ApplyDuplicateRule()
{
    auto j = m_sharedNames.begin();
    while (j != m_sharedNames.end()) {
        const int jIndex = *j;
        if (jIndex >= static_cast<int>(m_list.size()))
            break;
        // Copied, because RemoveLast may pop entry j itself.
        const std::u16string name = m_list[jIndex].name;
        const int32_t id = m_list[jIndex].id;
        bool jRemoved = false;
        for (int k = 0;; ++k) {
            const auto holders = m_nameIndex.find(name);
            if (holders == m_nameIndex.end())
                break;
            // Holders are visited in ascending order from k, so a renamed entry is skipped. With
            // list [0]{5,"A"} and new [1]{5,"A"}, j=0 meets k=1 with an equal id and entry 1 is
            // removed.
            const auto next = holders->second.lower_bound(k);
            if (next == holders->second.end())
                break;
            k = *next;
            if (k == jIndex)
                continue;
            if (m_list[k].id == id) {
                // A row repeating a listed table: the newest entry goes.
                const bool last = jIndex == static_cast<int>(m_list.size()) - 1;
                RemoveLast();
                if (last) {
                    jRemoved = true;
                    break;
                }
            } else {
                Rename(k, m_list[k].name + u"_Copy");
            }
        }
        if (jRemoved)
            break;
        // Resumes from the set by value, since erasing in UnindexEntry may have invalidated j.
        j = m_sharedNames.upper_bound(jIndex);
    }
}
