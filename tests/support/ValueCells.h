#pragma once
// Single values as a row holds them, for formatting tests: little-endian byte images of
// numbers, a column definition of a type, a cell holding given bytes, a reader of a generation.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "reader/MdbParent.h"

using Bytes = std::vector<uint8_t>;

Bytes LittleEndian(uint64_t value, int size);
Bytes OfDouble(double v);
Bytes OfFloat(float v);
// A Decimal: sign byte, then the 96-bit magnitude as four words, most significant first.
Bytes OfDecimal(bool negative, uint32_t w3, uint32_t w2, uint32_t w1, uint32_t w0);

// A column of `type`; Jet 4 columns carry their scale.
ColumnDef MakeColumn(uint8_t type, bool jet3, uint8_t scale = 0);
// A cell holding `bytes` (none: no data), with a stored length other than the bytes' when given.
RowCell MakeCell(const std::optional<Bytes>& bytes, uint8_t nullFlag = 0, std::optional<int32_t> length = {});
// A Jet 3 reader for generation 3, otherwise a Jet 4 reader.
std::unique_ptr<MdbParent> MakeReader(int generation);
