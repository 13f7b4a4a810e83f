#pragma once
// One row as typed values, as `records --values data` prints it and the save writes it.

#include <cstddef>
#include <vector>

#include "reader/DataValue.h"

// Reads the cells of the reader's current table (`columnCount` columns) into the first `taken`
// of `values`; a column beyond them is read too, for the blank rule, and a taken column beyond
// the definition's becomes null. False when every cell is blank in the grid: such a row takes
// no line in the record list, and none here.
bool ReadRowValues(MdbParent& reader, RowCells& cells, int32_t page, int columnCount, std::vector<DataValue>& values,
                   size_t taken);
