#pragma once
// Data values: a cell of a cracked row as a typed value for saving and scripting, instead of
// the grid's display text. Numbers keep their full precision, Currency and Decimal their
// exact digits, dates become "YYYY-MM-DD HH:MM:SS", Booleans 0/1, memos and OLE objects are
// taken whole. Columns without a data form (attachments and other complex columns) give the
// text that the grid shows.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reader/MdbParent.h"

enum class DataKind : uint8_t {
    Null,
    Integer,   // Byte, Integer, Long Integer: `integer`
    Real,      // Single, Double: `real`
    Decimal,   // Currency, Decimal: exact decimal text in `text` ("-12.3456")
    DateTime,  // `text` as "YYYY-MM-DD HH:MM:SS"
    Boolean,   // `integer` 0 or 1
    Text,      // Text, Memo, and the grid text of complex columns: `text`
    Guid,      // `text` in registry form "{33221100-5544-7766-8899-AABBCCDDEEFF}"
    Binary,    // Binary and OLE: `bytes`
};

struct DataValue {
    DataKind kind = DataKind::Null;
    // The grid shows this cell as a blank (IsBlankCellText: empty, one blank or "False"); a row
    // whose cells are all blank takes no line in the grid. (Beside `kind`, so that a value
    // takes 80 bytes, not 88: blocks of rows are handed between threads.)
    bool blankInGrid = false;
    int64_t integer = 0;
    double real = 0;
    std::u16string text;
    std::vector<uint8_t> bytes;
};

// The data value of column `col` of a row read from data page `page`. Like FormatValue, which
// it calls in export mode, it releases the cell's bytes; call it once per cell.
DataValue ReadDataValue(MdbParent& reader, int col, RowCells& cells, int32_t page);
// The same into `value`, whose text and byte blocks are reused: a walk that keeps one value
// per column makes no heap block per cell for numbers, dates and short texts.
void ReadDataValueInto(MdbParent& reader, int col, RowCells& cells, int32_t page, DataValue& value);

// The value as one text: integers and Booleans in decimal, reals in the shortest form that
// reads back to the same number, decimals, dates, texts and GUIDs as they are, binary values
// as upper-case hexadecimal digits; the empty text for null.
std::u16string DataValueText(const DataValue& value);

// The shortest decimal text that reads back to `value` ("0.1", "1e+300", "-0"); "inf",
// "-inf" and "nan" for the values without digits.
std::string RealText(double value);
