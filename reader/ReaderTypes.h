#pragma once
// Plain records that the reader hands to the rest of the program: one column of a table
// definition, one index, one catalog entry and one value cell of a cracked row.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reader/ByteOrder.h"
#include "reader/CellBytes.h"
#include "reader/JetFormat.h"
#include "reader/LongValueRef.h"

// Column type codes as stored in the first byte of a column entry.
enum : uint8_t {
    COL_BOOLEAN = 1,
    COL_BYTE = 2,
    COL_INTEGER = 3,
    COL_LONG = 4,
    COL_CURRENCY = 5,
    COL_SINGLE = 6,
    COL_DOUBLE = 7,
    COL_DATETIME = 8,
    COL_BINARY = 9,
    COL_TEXT = 10,
    COL_OLE = 11,
    COL_MEMO = 12,
    COL_GUID = 15,
    COL_DECIMAL = 16,
    COL_ATTACHMENT = 18,
};

// The types whose values are numbers: byte, integer, long, currency, single, double, decimal.
constexpr bool IsNumberType(uint8_t type)
{
    return type == COL_BYTE || type == COL_INTEGER || type == COL_LONG || type == COL_CURRENCY ||
           type == COL_SINGLE || type == COL_DOUBLE || type == COL_DECIMAL;
}

// Formatting modes of FormatValue.
enum : int {
    FORMAT_DISPLAY = 0,
    FORMAT_EXPORT = 1,
};

// One column of the current table: the entry exactly as stored (25 bytes in Jet 4,
// 18 in Jet 3), the stored name length and the cleaned name. The accessors read the
// entry fields where the column's generation keeps them (JetFormat.h).
struct ColumnDef {
    std::array<uint8_t, kJet4Format.column.size> entry{};
    uint16_t nameLength = 0;
    std::u16string name;
    bool jet3 = false;

    uint8_t TypeCode() const { return entry[0]; }
    void SetTypeCode(uint8_t type) { entry[0] = type; }
    // The column's bit in a row's null mask.
    uint16_t ColumnNumber() const { return ReadU16(&entry[At(&ColumnEntryLayout::number)]); }
    // Index of the column among the variable-length columns.
    uint16_t VarIndex() const { return ReadU16(&entry[At(&ColumnEntryLayout::varIndex)]); }
    // Key by which SortColumns orders the columns.
    uint16_t SortKey() const { return ReadU16(&entry[At(&ColumnEntryLayout::sortKey)]); }
    uint8_t Precision() const { return jet3 ? 0 : entry[kJet4Format.column.precision]; }
    uint8_t Scale() const { return jet3 ? 0 : entry[kJet4Format.column.scale]; }
    uint8_t Flags() const { return entry[At(&ColumnEntryLayout::flags)]; }
    bool IsFixed() const { return (Flags() & 1) != 0; }
    // A Long Integer that the database numbers itself (AutoNumber): flag bit 2.
    bool IsAutoIncrement() const { return TypeCode() == COL_LONG && (Flags() & 4) != 0; }
    uint16_t FixedOffset() const { return ReadU16(&entry[At(&ColumnEntryLayout::fixedOffset)]); }
    uint16_t Length() const { return ReadU16(&entry[At(&ColumnEntryLayout::length)]); }
    // The most characters a text column holds.
    uint16_t TextLength() const
    {
        return static_cast<uint16_t>(Length() / (jet3 ? kJet3Format.textUnitBytes : kJet4Format.textUnitBytes));
    }

private:
    // Where a field lies in the entry of the column's generation; the two tables are constants,
    // so the offset is one of two numbers known when the reader is built.
    uint8_t At(uint8_t ColumnEntryLayout::*field) const
    {
        return jet3 ? kJet3Format.column.*field : kJet4Format.column.*field;
    }
};

// Why CrackRow gave a row no cells (MdbParent::LastCrackRefusal). A row that the cracker
// splits only in part (values past the page's end) is no refusal: its cells are null.
enum class CrackRefusal : uint8_t {
    None,
    NoColumns,               // the current table has no columns, or more than a row holds
    StartOffPage,            // the row's first byte lies outside the page
    PageUnreadable,          // the row's page cannot be read
    NoColumnCount,           // the row's column count is 0
    MaskOffPage,             // the row's null mask would lie outside the page
    VariableOffsetsOffPage,  // the row's variable-length offsets would lie outside the page
};

// Why a table definition could not be read (MdbParent::LastTableDefRefusal).
enum class TableDefRefusal : uint8_t {
    None,
    PageOutOfFile,        // the page lies outside the file
    Unreadable,           // its first page cannot be read, or the chain cannot be held
    NoColumns,            // it names no column, or no column entry could be read
    RealIndexesPastPage,  // its real-index count puts the column entries past the first page
    ColumnsPastFile,      // a column entry or name would lie past the file's length
};

// One index of a table, as the table listing shows it.
struct IndexDef {
    std::u16string name;
    int32_t tablePage = 0;
    std::vector<std::u16string> columns;  // the indexed columns' names, in key order
    uint8_t isPrimary = 0;
    uint8_t isForeignKey = 0;
    uint8_t isUnique = 0;
};

// The values taken from one row of the object catalog.
struct CatalogEntry {
    std::u16string name;
    int32_t id = 0;
    int32_t type = 0;
    int32_t flags = 0;
};

// One value cell of a cracked row. The cell owns a copy of the value's bytes followed by
// two zero bytes of padding (the text decoders rely on them to end a text); data is null
// when no bytes were taken. A cell filled again keeps the room of its block.
struct RowCell {
    CCellBytes data;
    int32_t length = 0;
    uint8_t nullFlag = 0;
    uint8_t fixedFlag = 0;
    int32_t pageOffset = 0;
    uint16_t columnIndex = 0;
    uint8_t rowDeleted = 0;  // meaningful in the first cell of a row only
    // Meaningful in the first cell of a row only: 1 when the row lies on a data page that
    // carries its table's definition page but that the table's usage map does not count
    // as the table's (a page left behind by earlier edits).
    uint8_t rowOrphaned = 0;

    bool IsPresent() const { return data != nullptr && nullFlag == 0; }
    // Replaces the cell's bytes by a zeroed block of length + padding bytes holding a
    // copy of the first `length` bytes of `src`.
    void TakeBytes(const uint8_t* src, int32_t count, int32_t padding = 2) { data.Assign(src, count, padding); }
    // Back to a cell of no value, as a new one, keeping the room of its block.
    void Clear()
    {
        data.reset();
        length = 0;
        nullFlag = 0;
        fixedFlag = 0;
        pageOffset = 0;
        columnIndex = 0;
        rowDeleted = 0;
        rowOrphaned = 0;
    }
};

// Where a row lies on its data page (page offsets of its first and last byte) and what the
// page's slot entry and usage map say about it.
struct RowPlace {
    int64_t start = 0;
    int64_t end = 0;
    bool deleted = false;
    // The row lies on a data page that carries its table's definition page but that the
    // table's usage map does not count as the table's (a page left behind by earlier edits).
    bool orphaned = false;
};

// The cells of one row, one per column of the current table, in column-list order.
// An empty array stands for "no row".
using RowCells = std::vector<RowCell>;

// Converts a UTF-16 text holding a decimal integer (as FormatValue writes it) to a number;
// anything that is not a number gives 0.
int32_t TextToInt(const std::u16string& text);
