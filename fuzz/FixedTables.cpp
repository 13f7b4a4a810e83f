/*
 * Builds reader column entries from compact shapes without parsing a table definition. MakeColumn
 * lays a shape's fields into the byte layout of the reader's generation, and InstallColumns swaps
 * the reader's column list for these entries and updates the header's count to match. The two
 * static tables are the shapes the page-level targets install.
 */
#include "fuzz/FixedTables.h"

#include <string>

ColumnDef MakeColumn(const MdbParent& reader, const FixedColumn& shape, int position)
{
    ColumnDef column;
    const bool jet3 = reader.Generation() == 3;
    column.jet3 = jet3;
    // Stores `v` little-endian at `at` and `at + 1`; for example 510 becomes 0xFE, then 0x01.
    auto put16 = [&column](size_t at, uint16_t v) {
        column.entry[at] = static_cast<uint8_t>(v);
        column.entry[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    column.entry[0] = shape.type;
    // The two generations put the same fields at different offsets; only the Jet 4 entry also
    // carries the number at 9 and the scale at 12. The flag byte is 0x13 for fixed-length shapes
    // and 0x12 for variable-length ones.
    if (jet3) {
        put16(1, shape.number);
        put16(3, shape.varIndex);
        column.entry[13] = shape.fixed ? 0x13 : 0x12;
        put16(14, shape.fixedOffset);
        put16(16, shape.length);
    } else {
        put16(5, shape.number);
        put16(7, shape.varIndex);
        put16(9, shape.number);
        column.entry[11] = 18;
        column.entry[12] = shape.scale;
        column.entry[15] = shape.fixed ? 0x13 : 0x12;
        put16(21, shape.fixedOffset);
        put16(23, shape.length);
    }
    // Names come from the position, not the shape's number: the third installed column is "C2",
    // and its length counts one byte per character.
    const std::string name = "C" + std::to_string(position);
    column.name.assign(name.begin(), name.end());
    column.nameLength = static_cast<uint16_t>(name.size());
    return column;
}

void InstallColumns(MdbParent& reader, const std::vector<FixedColumn>& specs)
{
    auto& columns = reader.Columns();
    columns.clear();
    // Positions count from 0 in the order of `specs`.
    int position = 0;
    for (const FixedColumn& shape : specs)
        columns.push_back(MakeColumn(reader, shape, position++));
    reader.SetTdefColumnCount(static_cast<uint16_t>(columns.size()));
}

const std::vector<FixedColumn>& EveryTypeTable()
{
    // Each fixed column's offset is the previous offset plus the previous length, for example LONG
    // at 3 with length 4 puts CURRENCY at 7. The static gives callers a reference that stays
    // valid.
    static const std::vector<FixedColumn> table = {
        {COL_BOOLEAN, 0, true, 0, 0, 0},
        {COL_BYTE, 1, true, 0, 0, 1},
        {COL_INTEGER, 2, true, 1, 0, 2},
        {COL_LONG, 3, true, 3, 0, 4},
        {COL_CURRENCY, 4, true, 7, 0, 8},
        {COL_SINGLE, 5, true, 15, 0, 4},
        {COL_DOUBLE, 6, true, 19, 0, 8},
        {COL_DATETIME, 7, true, 27, 0, 8},
        {COL_GUID, 8, true, 35, 0, 16},
        {COL_DECIMAL, 9, true, 51, 0, 17, 4},
        {COL_TEXT, 10, false, 0, 0, 510},
        {COL_BINARY, 11, false, 0, 1, 510},
        {COL_MEMO, 12, false, 0, 2, 0},
        {COL_OLE, 13, false, 0, 3, 0},
        {COL_ATTACHMENT, 14, false, 0, 4, 0},
        {0x20, 15, false, 0, 5, 50},
        {COL_TEXT, 16, false, 0, 6, 100},
    };
    return table;
}

const std::vector<FixedColumn>& SparseTable()
{
    static const std::vector<FixedColumn> table = {
        {COL_LONG, 0, true, 0, 0, 4},
        {COL_MEMO, 7, false, 0, 0, 0},
        {COL_DECIMAL, 40, true, 2000, 0, 17, 28},
        {COL_TEXT, 250, false, 0, 254, 255},
        {COL_DOUBLE, 255, true, 4090, 0, 8},
        {COL_MEMO, 300, false, 0, 1, 0},
        {COL_BINARY, 9, false, 0, 300, 510},
        {COL_TEXT, 3, false, 0, 2, 510},
    };
    return table;
}
