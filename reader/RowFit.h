#pragma once
// Whether the bytes of a row slot have the shape of a row of the current table.
//
// A data page that carries a table's number may hold bytes of quite another kind: a page that
// was freed and taken again, or rows of another table, and the slot of a deleted row may point
// at bytes that later rows took. The row of such a slot still cracks into cells, but into
// values that were never stored. A row of the table, written before or after the table gained
// or lost columns, keeps this shape (S = first byte, E = last byte):
//
//   - its column count (Jet 4: u16 at S; Jet 3: the byte at S) is at least 1 and at most the
//     table's highest column count, which the definition keeps with the columns that were
//     dropped since (Jet 4: u16 at 41, Jet 3: u16 at 21 of the definition);
//   - the null mask of (count + 7) / 8 bytes ends at E and leaves room for the count;
//   - in a table with variable-length columns, the count of variable-length values below the
//     mask is at most the row's column count and covers every variable-length column that
//     the row stores; their offsets (Jet 4: u16, Jet 3: one byte within a 256-byte segment
//     of the row, with one segment byte per boundary the row crosses) lie inside the row,
//     rise from the end of the fixed-length values to the end of the data, and the data ends
//     before the offsets begin;
//   - without variable-length columns, the fixed-length values end before the mask;
//   - its text values are text: no control character other than tab, CR and LF, and (Jet 4)
//     no half of a surrogate pair without the other. Real tables hold such values too (the
//     system tables' "\x03DirData", a test of every character code), so the test serves for
//     rows that the database itself does not count as the table's live rows.

#include <cstdint>
#include <string_view>
#include <vector>

#include "reader/JetFormat.h"
#include "reader/ReaderTypes.h"

// What a row lacks to be a row of the table; Fits when it lacks nothing.
enum class RowFit : uint8_t {
    Fits,
    ColumnCount,      // no column count, or one the table never had
    NullMask,         // the null mask would not lie inside the row
    VariableCount,    // the count of variable-length values does not agree with the columns
    VariableOffsets,  // the offsets leave the row or do not rise
    FixedArea,        // the fixed-length values would not fit before the variable ones
    Text,             // a text value holds control characters or broken UTF-16
};

// The shape test of the row at page bytes [start, end) against `columns`; `maxColumns` is
// the table's highest column count as its definition keeps it. Reads nothing outside the row.
RowFit FitRowShape(const JetFormat& format, const uint8_t* page, uint32_t start, uint32_t end,
                   const std::vector<ColumnDef>& columns, uint16_t maxColumns);

// True when UTF-16 units are clean text (Jet 4): every unit is a character other than a
// control character (tab, CR and LF excepted), and surrogates come in pairs.
bool IsCleanText(std::u16string_view units);
// True when single-byte text (Jet 3, any code page) holds no control byte but tab, CR, LF
// before its first zero byte, where the text ends.
bool IsCleanNarrowText(const uint8_t* bytes, size_t count);
// True when the bytes of a Jet 4 text value (plain UTF-16LE, or compressed after FF FE)
// decode to clean text, read as the value is read: up to its first zero unit.
bool IsCleanJet4Text(const uint8_t* bytes, size_t count);
