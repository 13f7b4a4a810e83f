#pragma once
// Small database files built in memory for the table-definition and row tests: table
// definitions spread over chains of definition pages, and data pages holding hand-made rows
// of either generation.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reader/MdbParent.h"

using Bytes = std::vector<uint8_t>;

// One column of a synthetic table definition.
struct ColumnSpec {
    std::u16string name;
    uint8_t type = COL_LONG;
    uint16_t number = 0;       // bit in the null mask
    bool fixed = true;
    uint16_t fixedOffset = 0;  // fixed-length columns
    uint16_t varIndex = 0;     // variable-length columns
    uint16_t length = 4;
    int sortKey = -1;          // Jet 4 entry offset 9; -1: the column number
    int storedNameLength = -1; // -1: the name's own length
};

// One logical index: its name, the real index (column map) it uses and its type byte.
struct IndexSpec {
    std::u16string name;
    int32_t real = 0;
    uint8_t type = 0;
};

struct TableSpec {
    uint32_t rowCount = 0;
    std::vector<ColumnSpec> columns;
    std::vector<std::vector<uint16_t>> columnMaps;  // one per real index: column numbers
    std::vector<IndexSpec> indexes;
    int indexCount = -1;  // -1: indexes.size()
};

class CJetImage {
public:
    // A file of `pages` zeroed pages of the generation's size (page 0 is the header).
    CJetImage(int generation, size_t pages);

    int Generation() const { return m_nGeneration; }
    uint32_t PageSize() const { return m_nPageSize; }
    uint8_t* Page(size_t page) { return m_bytes.data() + page * m_nPageSize; }

    // The definition as the parser assembles it (first page whole, continuation pages
    // from offset 8 on), at least one page long.
    Bytes BuildDefinition(const TableSpec& table) const;
    // Spreads an assembled definition over `pages`: the first page takes bytes 0 up, every
    // later page the next (page size - 8) bytes from its offset 8. Each page gets type 2 and
    // a link to the next one (0 on the last).
    void PlaceDefinition(const Bytes& definition, const std::vector<uint32_t>& pages);
    // A data page of `owner` holding `rows` from the page end downwards: row 0 ends at the
    // last byte. `flags` (when given) are OR'ed into the slot entries.
    void PlaceDataPage(uint32_t page, uint32_t owner, const std::vector<Bytes>& rows,
                       const std::vector<uint16_t>& flags = {});
    // Page offset of the first byte of row `slot` as PlaceDataPage laid it out.
    uint16_t RowStart(uint32_t page, int slot);

    // Writes the file and opens a reader of the generation on it, with the page scan done.
    std::unique_ptr<MdbParent> Open() const;
    // Writes the file and returns its path (removed at process exit).
    std::string Write() const;

private:
    int m_nGeneration;
    uint32_t m_nPageSize;
    Bytes m_bytes;
};

// A row of the generation: column count, fixed area, variable values (in variable-index
// order) and the column numbers whose null-mask bit is set.
Bytes Jet4Row(uint16_t rowCols, const Bytes& fixedArea, const std::vector<Bytes>& varValues,
              const std::vector<uint16_t>& present);
Bytes Jet3Row(uint8_t rowCols, const Bytes& fixedArea, const std::vector<Bytes>& varValues,
              const std::vector<uint16_t>& present);

// A table of a Long column "Id" and a variable Text(50) column "Name".
TableSpec IdAndNameTable();

Bytes Le32(uint32_t v);
Bytes Ascii(const std::string& text);
// UTF-16 little-endian, as Jet 4 stores plain text.
Bytes Utf16(const std::u16string& text);
// The bytes of a cell's value, or empty when the cell has no data.
Bytes CellBytes(const RowCell& cell);
