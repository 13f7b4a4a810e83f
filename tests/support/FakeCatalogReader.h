#pragma once
// A reader whose tables live in memory: table definitions with named columns, data pages of
// rows given as texts, and indexes. It serves the catalog listings with small synthetic
// catalogs (object catalog, query and relationship catalogs) whose edge cases no bundled file
// shows. Like the file reader, a parse sets the page row count to the table's row count, and a
// page walk goes on after the current page.

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "reader/MdbParent.h"

struct FakeRow {
    std::vector<std::u16string> cells;  // in the order of the table's columns
    bool deleted = false;
};

struct FakeTable {
    std::vector<std::u16string> columns;
    // Data pages, each a list of row slots; an empty optional is a slot without a row.
    std::vector<std::vector<std::optional<FakeRow>>> pages;
    std::vector<IndexDef> indexes;
    bool parseFails = false;  // the definition cannot be read
};

class CFakeCatalogReader : public MdbParent {
public:
    explicit CFakeCatalogReader(int generation = 4) : MdbParent(generation, generation == 3 ? 2048 : 4096) {}

    // Tables by definition page; data pages are numbered from firstDataPage on.
    std::map<int32_t, FakeTable> tables;
    uint64_t pageCount = 1000;
    std::vector<int32_t> parsedPages;  // every ParseTableDef call, in order
    int32_t firstDataPage = 500;       // number of the first data page

    std::shared_ptr<std::vector<int32_t>> ScanAllPages() override
    {
        m_nPageCount = pageCount;
        m_dataPages.clear();
        auto pages = std::make_shared<std::vector<int32_t>>();
        int32_t next = firstDataPage;
        for (const auto& [page, table] : tables) {
            pages->push_back(page);
            for (size_t i = 0; i < table.pages.size(); ++i)
                m_dataPages[next++] = {page, i};
        }
        m_nTdefCount = static_cast<int32_t>(pages->size());
        m_pTdefPages = pages;
        return pages;
    }

    bool ParseTableDef(int32_t page) override
    {
        parsedPages.push_back(page);
        Columns().clear();
        SetTdefColumnCount(0);
        const auto it = tables.find(page);
        if (it == tables.end() || it->second.parseFails)
            return false;
        for (const std::u16string& name : it->second.columns) {
            ColumnDef column;
            column.jet3 = Generation() == 3;
            column.name = name;
            Columns().push_back(column);
        }
        SetTdefColumnCount(static_cast<uint16_t>(Columns().size()));
        // The row count: every slot of every page, so that a walk that takes it for a page's
        // slot count still visits every slot.
        uint32_t rows = 0;
        for (const auto& slots : it->second.pages)
            rows += static_cast<uint32_t>(slots.size());
        WriteU32(Generation() == 3 ? &m_tdefHeader3[4] : &m_tdefHeader4[8], rows);
        m_nPageRows = static_cast<uint16_t>(rows);
        if (m_bCollectIndexes)
            m_indexes.insert(m_indexes.end(), it->second.indexes.begin(), it->second.indexes.end());
        return true;
    }

    bool GotoTablePage(int32_t table, int64_t ordinal) override
    {
        m_nPageCount = pageCount;
        const int32_t previous = m_nCurrentPage;
        m_nCurrentPage = 0;
        if (ordinal == 1)
            m_nWalkTable = static_cast<uint64_t>(table);
        int32_t page = -1;
        for (auto it = m_dataPages.upper_bound(ordinal == 1 ? 0 : previous); it != m_dataPages.end(); ++it) {
            if (StopRequested())
                break;
            if (static_cast<uint64_t>(it->second.first) == m_nWalkTable) {
                page = it->first;
                break;
            }
        }
        m_nCurrentPage = page;
        if (page < 0)
            return false;
        m_nPageRows = static_cast<uint16_t>(Slots(page)->size());
        return true;
    }

    // The fake's pages are not those of a page scan: they are counted by walking them.
    uint64_t CountTableRows(int32_t table) override
    {
        uint64_t total = 0;
        for (int64_t n = 1; GotoTablePage(table, n); ++n)
            total += m_nPageRows;
        return total;
    }

    RowCells GetRow(int slot) override
    {
        const auto* slots = Slots(m_nCurrentPage);
        if (slots == nullptr || slot < 0 || static_cast<size_t>(slot) >= slots->size() || !(*slots)[slot])
            return {};
        const FakeRow& row = *(*slots)[slot];
        const FakeTable& table = tables.at(m_dataPages.at(m_nCurrentPage).first);
        RowCells cells(Columns().size());
        for (size_t c = 0; c < cells.size(); ++c) {
            cells[c].columnIndex = static_cast<uint16_t>(c);
            for (size_t s = 0; s < table.columns.size() && s < row.cells.size(); ++s) {
                if (table.columns[s] != Columns()[c].name)
                    continue;
                const std::u16string& text = row.cells[s];
                cells[c].TakeBytes(reinterpret_cast<const uint8_t*>(text.data()),
                                   static_cast<int32_t>(text.size() * 2));
                cells[c].length = static_cast<int32_t>(text.size() * 2);
                break;
            }
        }
        if (!cells.empty())
            cells[0].rowDeleted = row.deleted ? 1 : 0;
        return cells;
    }

    bool GetRowInto(int slot, RowCells& cells) override
    {
        cells = GetRow(slot);
        return !cells.empty();
    }

    std::u16string FormatValue(int col, RowCells& cells, int32_t, int) override
    {
        if (col < 0 || static_cast<size_t>(col) >= cells.size() || !cells[col].data)
            return {};
        std::u16string text(static_cast<size_t>(cells[col].length / 2), u'\0');
        std::memcpy(text.data(), cells[col].data.get(), text.size() * 2);
        return text;
    }

    bool ReadPage(int64_t page) override
    {
        if (page < 1 || static_cast<uint64_t>(page) > pageCount)
            return false;
        m_pPageBuffer[0] = tables.count(static_cast<int32_t>(page)) ? 2
                           : m_dataPages.count(static_cast<int32_t>(page)) ? 1
                                                                             : 0;
        // Every row slot of a data page names a place of its own, as on a sound page.
        if (const auto* slots = Slots(static_cast<int32_t>(page))) {
            const size_t first = Generation() == 3 ? 10 : 14;
            for (size_t i = 0; i < slots->size() && first + 2 * i + 2 <= PageSize(); ++i)
                WriteU16(m_pPageBuffer.get() + first + 2 * i, static_cast<uint16_t>(PageSize() - 1 - i));
        }
        return true;
    }

    // The fixed catalog layouts: four columns in Jet 4, eight in Jet 3.
    bool LoadCatalogLayout() override
    {
        static const char16_t* const kNames[] = {u"Id", u"ParentId", u"Name", u"Type",
                                                 u"DateCreate", u"DateUpdate", u"Owner", u"Flags"};
        Columns().clear();
        const size_t count = Generation() == 3 ? 8 : 4;
        for (size_t i = 0; i < count; ++i) {
            ColumnDef column;
            column.jet3 = Generation() == 3;
            column.name = kNames[i];
            Columns().push_back(column);
        }
        SetTdefColumnCount(static_cast<uint16_t>(count));
        return true;
    }

    RowCells CrackRow(int64_t, int64_t) override { return {}; }
    bool IsNarrowText(int, const RowCells&) override { return false; }
    std::u16string ReadMemoRow(RowCells&, int, uint16_t, uint32_t, uint8_t) override { return {}; }
    std::u16string DecodeText(RowCells&, int, int32_t) override { return {}; }

private:
    const std::vector<std::optional<FakeRow>>* Slots(int32_t page) const
    {
        const auto it = m_dataPages.find(page);
        if (it == m_dataPages.end())
            return nullptr;
        return &tables.at(it->second.first).pages[it->second.second];
    }

    std::map<int32_t, std::pair<int32_t, size_t>> m_dataPages;  // data page -> (table, index)
};
