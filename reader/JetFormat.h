#pragma once
// What differs between the two generations of the page format, in one table of constants per
// generation: the code asks the table instead of testing the generation.
//
// Every page but page 0 (the database header, see DatabaseHeader.cpp) opens with its type:
//
//   0      page type (PageType)
//   1      1 on every page the database wrote
//   2..3   free space in the page (u16); a Jet 3 table-definition page holds "VC" there
//   4..7   data page: the owner, the table-definition page of the table whose rows the page
//          holds (u32), or "LVAL" on a page of long values; table-definition page: the next
//          page of the definition's chain (u32, 0 for none)
//
// A data page goes on with the count of its row slots and the row-offset table:
//
//            Jet 3   Jet 4
//   row count   8      12    u16, the number of entries in the row-offset table
//   row offsets 10     14    one u16 entry per row slot, slot 0 first (RowLocator.h)
//   page word   13     21    u16, on a long-value page whose one piece fills it, the low 16
//                             bits of the next piece's page (LongValueRef.h); the Jet 3 memo
//                             reader follows it
//
// A table definition (the first page whole, then bytes 8 and up of each page of its chain)
// keeps the table's header from offset 8 up to its first real-index entry:
//
//                      Jet 3   Jet 4
//   row count            12      16    u32, live rows of the table
//   highest column count 21      41    u16, the most columns a row of the table can hold: the
//                                      columns, with those dropped since counted too
//   column count         25      45    u16
//   index count          27      47    u32, logical indexes
//   real-index count     31      51    u32, indexes with a column map of their own
//   usage map            35      55    row byte + 3-byte page of the table's usage map
//   real-index entries   43      63    8 (Jet 3) or 12 (Jet 4) bytes per real index,
//                                      followed by the column entries
//
// A column entry (18 bytes in Jet 3, 25 in Jet 4):
//
//                   Jet 3   Jet 4
//   type              0       0    u8, COL_* code
//   column number     1       5    u16, the column's bit in a row's null mask
//   variable index    3       7    u16, the column's place among the variable-length values
//   sort key          1       9    u16, the order of the column list
//   precision         -      11    u8 (Decimal)
//   scale             -      12    u8 (Decimal)
//   flags            13      15    u8, bit 0 set: fixed length; bit 2: a Long Integer that the
//                                    database numbers itself (auto-increment)
//   fixed offset     14      21    u16, where a fixed-length value lies in the row's fixed area
//   length           16      23    u16, the value's length (the most a variable one holds)

#include <cstdint>

// The type byte at offset 0 of a page.
enum class PageType : uint8_t {
    Data = 1,             // rows of a table, or rows of long values ("LVAL" as the owner)
    TableDefinition = 2,  // a table definition or a page of its chain
    IndexNode = 3,
    IndexLeaf = 4,
    UsageBitmap = 5,      // bits of a reference usage map (UsageMap.h)
    // Two further kinds that Jet 4 files hold; a page of type 9 has the layout of a data page.
    Jet4Kind8 = 8,
    Jet4Kind9 = 9,
};

inline PageType PageTypeOf(const uint8_t* page)
{
    return static_cast<PageType>(page[0]);
}

// The u32 at offset 4: a data page's owner, a table-definition page's next page.
constexpr uint32_t kPageOwnerAt = 4;
constexpr uint32_t kNextDefinitionPageAt = 4;
// Where the bytes of a definition begin on each page of its chain but the first, which is
// taken whole.
constexpr uint32_t kDefinitionPageDataAt = 8;

// Where the fields of a column entry lie; 0 for a field that the generation does not store
// (offset 0 is the type byte).
struct ColumnEntryLayout {
    uint8_t size;
    uint8_t number;
    uint8_t varIndex;
    uint8_t sortKey;
    uint8_t precision;
    uint8_t scale;
    uint8_t flags;
    uint8_t fixedOffset;
    uint8_t length;
};

struct JetFormat {
    int generation;
    uint32_t pageSize;

    // Data pages.
    uint32_t rowCountAt;
    uint32_t rowOffsetsAt;
    uint32_t pageWordAt;

    // Table definitions, as offsets in the assembled definition.
    uint32_t tdefHeaderAt;
    uint32_t tdefHeaderSize;
    uint32_t tdefRowCountAt;
    uint32_t tdefMaxColumnsAt;
    uint32_t tdefColumnCountAt;
    uint32_t tdefIndexCountAt;
    uint32_t tdefRealIndexCountAt;
    uint32_t tdefUsageMapAt;
    uint32_t tdefRealIndexesAt;
    uint32_t realIndexEntrySize;
    ColumnEntryLayout column;

    // Rows: the bytes of the column count that opens a row (the fixed-length values follow
    // it), and the most bytes a binary or text value keeps in its row.
    uint32_t rowColumnCountSize;
    int32_t maxInlineBytes;
    // Bytes of a text column's length per character: Jet 3 text has one byte a character,
    // Jet 4 text is UTF-16.
    uint32_t textUnitBytes;
};

inline constexpr JetFormat kJet3Format{
    3, 2048,
    8, 10, 13,
    8, 35, 12, 21, 25, 27, 31, 35, 43, 8,
    {18, 1, 3, 1, 0, 0, 13, 14, 16},
    1, 255, 1,
};

inline constexpr JetFormat kJet4Format{
    4, 4096,
    12, 14, 21,
    8, 55, 16, 41, 45, 47, 51, 55, 63, 12,
    {25, 5, 7, 9, 11, 12, 15, 21, 23},
    2, 510, 2,
};

// The header kept per table ends where the real-index entries begin.
static_assert(kJet3Format.tdefHeaderAt + kJet3Format.tdefHeaderSize == kJet3Format.tdefRealIndexesAt);
static_assert(kJet4Format.tdefHeaderAt + kJet4Format.tdefHeaderSize == kJet4Format.tdefRealIndexesAt);
// A column entry of either generation fits the Jet 4 entry's size (ColumnDef::entry).
static_assert(kJet3Format.column.size <= kJet4Format.column.size);

// The largest page size of either generation.
inline constexpr uint32_t kMaxPageSize = kJet4Format.pageSize;

// The table of generation 3, or of generation 4 for any other value.
inline const JetFormat& JetFormatOf(int generation)
{
    return generation == 3 ? kJet3Format : kJet4Format;
}
