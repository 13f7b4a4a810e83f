// Page-level target: the row cracker and value formatting on one data page read with a fixed
// table definition. The first input byte picks the generation (bit 0: Jet 3) and the table
// (bit 1: the sparse one); the rest is page 1, the data page, and any further pages, on which
// long values may be found.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/FixedTables.h"
#include "reader/Mdb3_Info.h"
#include "reader/Mdb_Info.h"
#include "fuzz/MemoryFile.h"

namespace {

constexpr int32_t kTable = 3;
constexpr int kSlotsWalked = 200;

void WalkTable(MdbParent& reader, const std::vector<FixedColumn>& table, int mode)
{
    InstallColumns(reader, table);
    const size_t columns = table.size();
    for (int64_t ordinal = 1; reader.GotoTablePage(kTable, ordinal); ++ordinal) {
        const int32_t page = reader.m_nCurrentPage;
        const int rows = reader.m_nPageRows;
        // The first slots, then the edges of the slot table (the last slot the count names,
        // and the last slots whose entries still lie on a page of either size): a damaged
        // count of thousands of rows would otherwise spend the run on one page.
        std::vector<int> slots;
        for (int slot = 0; slot < rows && slot < kSlotsWalked; ++slot)
            slots.push_back(slot);
        for (int slot : {rows - 1, 1017, 1018, 1019, 2038, 2039, 2040})
            if (slot >= kSlotsWalked && slot < rows)
                slots.push_back(slot);
        for (int slot : slots) {
            RowCells cells = reader.GetRow(slot);
            if (cells.empty())
                continue;
            for (size_t c = 0; c < columns; ++c)
                (void)reader.FormatValue(static_cast<int>(c), cells, page, mode);
            for (RowCell& cell : cells)
                reader.FreeBuffer(cell.data);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool jet3 = (data[0] & 1) != 0;
    const auto& table = (data[0] & 2) != 0 ? SparseTable() : EveryTypeTable();
    static CMemoryFile file;
    if (!file.Write(BuildImage(jet3 ? 3 : 4, data + 1, size - 1)))
        return 0;

    std::unique_ptr<MdbParent> reader;
    if (jet3)
        reader = std::make_unique<Mdb3_Info>();
    else
        reader = std::make_unique<Mdb_Info>();
    if (!reader->OpenFile(file.Path()))
        return 0;
    reader->ScanAllPages();
    // Page 1 belongs to the table whatever it says; other pages keep their own owners.
    if (reader->m_pageOwners.size() > 1)
        reader->m_pageOwners[1] = kTable;

    WalkTable(*reader, table, FORMAT_DISPLAY);
    WalkTable(*reader, table, FORMAT_EXPORT);
    (void)reader->CountTableRows(kTable);
    return 0;
}
