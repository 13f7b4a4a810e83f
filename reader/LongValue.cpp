// Long values (memo): inline, on one page, or along a chain of pages.

#include "Mdb3_Info.h"
#include "Mdb_Info.h"

// TODO(long values)
std::u16string MdbParent::ReadMemoText(int, RowCells&, int32_t) { return {}; }
std::u16string Mdb_Info::ReadMemoRow(RowCells&, int, uint16_t, uint32_t, uint8_t) { return {}; }
std::u16string Mdb3_Info::ReadMemoRow(RowCells&, int, uint16_t, uint32_t, uint8_t) { return {}; }
