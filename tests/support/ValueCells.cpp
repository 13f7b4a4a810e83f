/*
 * Builds raw inputs for value-formatting tests: little-endian byte images of numbers, a bare
 * ColumnDef carrying a type byte, a RowCell filled from optional bytes, and a reader of either
 * generation.
 */
#include "tests/support/ValueCells.h"

#include <bit>

#include "reader/Mdb3_Info.h"
#include "reader/Mdb_Info.h"

Bytes LittleEndian(uint64_t value, int size)
{
    Bytes out;
    // Emits the lowest byte first, so LittleEndian(0x0102, 3) gives 02 01 00.
    for (int i = 0; i < size; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return out;
}

Bytes OfDouble(double v) { return LittleEndian(std::bit_cast<uint64_t>(v), 8); }
Bytes OfFloat(float v) { return LittleEndian(std::bit_cast<uint32_t>(v), 4); }

Bytes OfDecimal(bool negative, uint32_t w3, uint32_t w2, uint32_t w1, uint32_t w0)
{
    // The sign byte is 0x80 when negative, then each word follows little-endian in the order w3,
    // w2, w1, w0.
    Bytes out{static_cast<uint8_t>(negative ? 0x80 : 0)};
    for (uint32_t w : {w3, w2, w1, w0}) {
        Bytes part = LittleEndian(w, 4);
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

ColumnDef MakeColumn(uint8_t type, bool jet3, uint8_t scale)
{
    ColumnDef column;
    column.jet3 = jet3;
    column.entry[0] = type;
    if (!jet3)
        column.entry[12] = scale;
    return column;
}

RowCell MakeCell(const std::optional<Bytes>& bytes, uint8_t nullFlag, std::optional<int32_t> length)
{
    RowCell cell;
    if (bytes) {
        cell.TakeBytes(bytes->data(), static_cast<int32_t>(bytes->size()));
        cell.length = static_cast<int32_t>(bytes->size());
    }
    // An explicit length overrides the byte count, so a cell can claim a length its bytes do not
    // have.
    if (length)
        cell.length = *length;
    cell.nullFlag = nullFlag;
    return cell;
}

std::unique_ptr<MdbParent> MakeReader(int generation)
{
    if (generation == 3)
        return std::make_unique<Mdb3_Info>();
    return std::make_unique<Mdb_Info>();
}
