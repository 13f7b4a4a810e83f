#pragma once
// Complex columns and OLE objects in a save. The owning table keeps a text column with the
// cell's entries as CSV writes them ("a.txt; b.txt"); each complex column becomes a child
// table "TABLE.COLUMN" of one row per entry, led by the owning row's key: its primary key's
// columns (with a foreign key to the owning table), or where the table has none, a column
// pagelens_row that both tables get: the row's line in the record list, as `extract` names
// the row's folder. An attachment's row holds FileName, FileType, FileTimeStamp and FileData
// (the file's own bytes, inflated, without the stored header); a multi-value entry its Value;
// a version its date and text. An OLE column keeps the stored object and gains a column
// "COLUMN (file)" with the unwrapped file's bytes where unwrapping gave a file (else null).
// The added columns follow the table's own, so that the positions of its keys stay as they are.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "catalog/ComplexCellValues.h"
#include "export/ExportSchema.h"

class CFrameCore;
class IExportWriter;

extern const char16_t* const kRowLineColumnName;  // pagelens_row

class CComplexExport {
public:
    // Adds the child tables (after the tables of the file) and the added columns to `schema`;
    // an index of the owning table that covers a complex column is left out (it orders the
    // hidden keys, not the values), with a note in the schema.
    CComplexExport(CFrameCore& core, ExportSchema& schema);

    bool IsChild(size_t table) const { return m_children.count(table) != 0; }
    bool IsOwner(size_t table) const { return m_owners.count(table) != 0; }
    // The listed names of the tables that have attachment or OLE columns.
    const std::vector<std::u16string>& TablesWithFiles() const { return m_tablesWithFiles; }

    // The walk of an owning table: BeginOwner reads its complex cells (before the walk, which
    // they would disturb); for each row, TakeKeys before its values are read (which releases
    // its cells), Fill after. A live row's key is kept for the child tables.
    void BeginOwner(size_t table);
    void TakeKeys(const RowCells& cells);
    void Fill(std::vector<DataValue>& values, bool live);
    void EndOwner();

    // Writes the rows of a child table; false when the writer failed. `rows` counts them.
    bool WriteChild(size_t table, IExportWriter& writer, const std::function<void(const std::u16string&)>& log,
                    uint64_t& rows);

private:
    struct Owner {
        std::vector<std::pair<size_t, const ComplexColumnLink*>> complex;  // column, link
        std::vector<size_t> children;                                      // parallel to complex
        std::vector<std::pair<size_t, size_t>> oleFiles;                   // OLE column, its file column
        std::vector<size_t> keyColumns;                                    // the primary key's columns
        int lineColumn = -1;                                               // pagelens_row
    };
    struct Child {
        const ComplexColumnLink* link = nullptr;
        size_t keyCount = 0;
        // The owning live rows' keys by the key their complex cell holds.
        std::unordered_map<int32_t, std::vector<DataValue>> owners;
    };

    CFrameCore& m_core;
    std::map<size_t, Owner> m_owners;
    std::map<size_t, Child> m_children;
    std::vector<std::u16string> m_tablesWithFiles;
    // The table being walked.
    const Owner* m_pOwner = nullptr;
    std::vector<ComplexCells> m_cells;             // parallel to m_pOwner->complex
    std::vector<std::optional<int32_t>> m_keys;    // the current row's complex keys
    int64_t m_nLine = 0;
};
