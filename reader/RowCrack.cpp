// Splitting one row of a data page into value cells.

#include "Mdb3_Info.h"
#include "Mdb_Info.h"

// TODO(rows): the row crackers.
RowCells Mdb_Info::CrackRow(int64_t, int64_t) { return {}; }
RowCells Mdb3_Info::CrackRow(int64_t, int64_t) { return {}; }
