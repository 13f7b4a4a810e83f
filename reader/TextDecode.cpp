// Text values: Jet 4 UTF-16 (plain or compressed) and Jet 3 single-byte text.

#include "Mdb3_Info.h"
#include "Mdb_Info.h"

// TODO(text)
std::u16string Mdb_Info::DecodeText(RowCells&, int, int32_t) { return u" "; }
std::u16string Mdb3_Info::DecodeText(RowCells&, int, int32_t) { return u" "; }
std::u16string Mdb_Info::DecodeCompressedText(const uint8_t*, int) { return {}; }
bool Mdb_Info::IsNarrowText(int, const RowCells&) { return false; }
bool Mdb3_Info::IsNarrowText(int, const RowCells&) { return false; }
