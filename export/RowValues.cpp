/*
 * Reads one row's cells into reused values and reports whether the row would show in the record
 * list.
 */
#include "export/RowValues.h"

#include <algorithm>

bool ReadRowValues(MdbParent& reader, RowCells& cells, int32_t page, int columnCount, std::vector<DataValue>& values,
                   size_t takenColumns)
{
    DataValue beyond;  // a cell of a column that is not taken
    const int taken = static_cast<int>(std::min(takenColumns, values.size()));
    bool allBlank = true;
    for (int j = 0; j < columnCount; ++j) {
        // Columns past `taken` are still read, into a scratch value, because their blankness
        // counts toward the blank rule.
        DataValue& value = j < taken ? values[static_cast<size_t>(j)] : beyond;
        ReadDataValueInto(reader, j, cells, page, value);
        allBlank = allBlank && value.blankInGrid;
    }
    if (allBlank)
        return false;
    for (int j = std::max(columnCount, 0); j < taken; ++j)
        values[static_cast<size_t>(j)] = DataValue();
    return true;
}
