#pragma once
// Fixed table definitions for the page-level targets: column lists installed straight into a
// reader as if its table-definition parse had produced them.

#include <cstdint>
#include <vector>

#include "reader/MdbParent.h"

struct FixedColumn {
    uint8_t type;
    uint16_t number;       // bit in the null mask
    bool fixed;
    uint16_t fixedOffset;  // fixed-length columns
    uint16_t varIndex;     // variable-length columns
    uint16_t length;
    uint8_t scale = 0;
};

// A column entry of the reader's generation holding the column's fields.
ColumnDef MakeColumn(const MdbParent& reader, const FixedColumn& shape, int position);

// Replaces the reader's current columns by `specs` and sets the header's column count.
void InstallColumns(MdbParent& reader, const std::vector<FixedColumn>& specs);

// Every column type once: the fixed-length ones back to back, then the variable-length ones.
const std::vector<FixedColumn>& EveryTypeTable();
// Column numbers with gaps, positions beyond a short row and high variable indexes.
const std::vector<FixedColumn>& SparseTable();
