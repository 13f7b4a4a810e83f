#pragma once
// The complex columns of a file as data: which column of which table owns which flat table,
// and of what kind. CFrameCore::FileComplexColumns reads them from MSysComplexColumns.

#include <cstdint>
#include <string>
#include <vector>

#include "reader/ComplexColumn.h"

struct ComplexColumnLink {
    std::u16string column;   // the owning column's name (ColumnName)
    int32_t complexId = 0;   // ComplexID, as the owning column's entry holds it
    int32_t ownerPage = 0;   // ConceptualTableID: the owning table's definition page
    int32_t flatPage = 0;    // FlatTableID: the flat table's definition page
    ComplexKind kind = ComplexKind::Unknown;
    // The flat table's columns in stored order; empty when its definition cannot be read.
    std::vector<FlatColumn> flatColumns;
    int keyColumn = -1;      // the flat column "_<column>" that holds the owning row's key
};

// The links of the table at definition page `page`, in the order MSysComplexColumns lists them.
std::vector<const ComplexColumnLink*> ComplexColumnsOf(const std::vector<ComplexColumnLink>& links, int32_t page);
// The link whose flat table is at `page`; null when none.
const ComplexColumnLink* FlatTableLink(const std::vector<ComplexColumnLink>& links, int32_t page);
// The flat column of that name; -1 when there is none.
int FlatColumnIndex(const ComplexColumnLink& link, std::u16string_view name);
