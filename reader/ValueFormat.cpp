// Field values as fixed, locale-independent texts.

#include "Mdb3_Info.h"
#include "Mdb_Info.h"

// TODO(values)
std::u16string MdbParent::FormatValue(int, RowCells&, int32_t, int) { return u" "; }
std::u16string MdbParent::FormatCurrency(RowCells&, int) { return u" "; }
std::u16string MdbParent::FormatDateTime(RowCells&, int) { return u" "; }
std::u16string Mdb_Info::FormatNumeric(const uint8_t*, int) { return u" "; }
void MdbParent::TrimDecimalText(char*, int) {}
std::u16string MdbParent::FormatDollarDigits(const uint8_t[20], int) { return {}; }
void MdbParent::NormalizeDigits(uint8_t[20]) {}
void MdbParent::MultiplyDigits(const uint8_t[20], int, uint8_t[20]) {}
