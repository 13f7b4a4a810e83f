#pragma once
// The rules by which rows of an object catalog become entries of the table list: rejection
// of rows that cannot be tables (or are system tables the user did not ask for), and the
// duplicate-name rule that drops a row repeating a listed table and renames a second table
// of the same name with "_Copy".

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "catalog/FrameCore.h"

// True when the name marks a system object: its first four characters are "MSys".
bool IsSystemObjectName(const std::u16string& name);

// True when a name read from a catalog row is clean text: not empty, and no control character
// (below 20h, 7Fh to 9Fh), unpaired surrogate, U+FFFD or private-use character. Letters of
// every script pass. The rest of a damaged or reused row's bytes rarely read as clean text.
bool IsCleanObjectName(const std::u16string& name);

// A flat table (the hidden table that holds the values of a complex column) whose owning table
// the scan knows: a row of the object catalog names the owner (a hidden system table such as
// MSysResources counts), or the table list holds it. Its rows are reached through the owning
// column then. When the owner is gone (a damaged catalog, Advanced Mode without it) the flat
// table stands for itself, since its rows are all that is left of the column.
bool IsOwnedFlatTable(int32_t page, const std::vector<ComplexColumnLink>& links,
                      const std::vector<ScannedTable>& tables, const std::set<int32_t>& catalogPages);

// Marks the owned flat tables of `tables` internal, unless system tables are shown.
void MarkInternalTables(std::vector<ScannedTable>& tables, const std::vector<ComplexColumnLink>& links,
                        const std::set<int32_t>& catalogPages, bool showSystemTables);

// Whether the table list (the tree, `pagelens-cli tables`, the export's tables) shows a table.
inline bool IsListedTable(const ScannedTable& table) { return !table.internal; }

// The text that follows the name of an object whose catalog row is deleted.
extern const char16_t* const DELETED_OBJECT_SUFFIX;  // " (deleted)"

class CTableListBuilder {
public:
    // Works on the list and its running position (the index of the last entry added) as they
    // are; the list may already hold entries.
    CTableListBuilder(std::vector<TableEntry>& list, int& position);

    // Appends {id, name} at the running position, then rejects it again (id below 2 or beyond
    // the page count, empty name, system object when system tables are not shown) or applies
    // the duplicate-name rule. The caller has checked that id is a table-definition page and
    // passes -1 otherwise. True when the new entry stays in the list.
    bool Accept(int32_t id, std::u16string name, uint64_t pageCount, bool showSystemTables);

private:
    void IndexEntry(int index);
    void UnindexEntry(int index);
    void RemoveLast();
    void Rename(int index, std::u16string name);
    // For j and k over the list (k != j), entries of equal names: equal ids remove the last
    // entry, different ids append "_Copy" to entry k. Only entries that share a name with
    // another entry are visited; the others cannot match.
    void ApplyDuplicateRule();

    std::vector<TableEntry>& m_list;
    int& m_nPosition;
    std::unordered_map<std::u16string, std::set<int>> m_nameIndex;  // name -> entries holding it
    std::set<int> m_sharedNames;  // entries whose name another entry holds too
};
