#pragma once
// The row-offset table of a data page (table rows and long-value rows alike): where the row of
// a slot lies. Each slot has a u16 entry, slot 0 first, at the generation's row-offset
// position (JetFormat.h), as many as the page's row count says:
//
//   bits 0-13   the page offset of the row's first byte. It is at most the page size, so it
//               takes 13 bits in Jet 4 (up to 4096) and 12 in Jet 3 (up to 2048): a row left
//               empty at the page end has the page size itself as its offset. The fixtures
//               hold such entries as D000h (Jet 4) and C800h (Jet 3) on deleted rows, so the
//               12-bit mask of 4096-byte pages loses 1000h of them and a 13-bit one lets a
//               Jet 3 entry point past its page; the offset is therefore all bits below the
//               flags, checked against the page size. No fixture sets the bits between.
//   bits 14-15  flags. 4000h alone: the row grew and moved; the slot keeps where it went (a
//               row-number byte and a three-byte page number). 8000h alone: a moved row in
//               its new place, a live row like any other. Both: a deleted row.
//
// A row ends where the row of the slot before it begins (its entry read the same way); the
// row of slot 0 ends at the page end. Rows of deleted slots whose bytes were given back keep
// their entry, so a row may be empty: its start equals its end.
//
// The locator refuses a slot whose entry, start or end does not lie where a row can: it reads
// nothing outside the page and names the reason.

#include <cstdint>

#include "reader/ByteOrder.h"
#include "reader/JetFormat.h"

constexpr uint16_t ROW_OFFSET_BITS = 0x3FFF;
constexpr uint16_t ROW_FLAGS = 0xC000;
constexpr uint16_t ROW_MOVED_AWAY = 0x4000;
constexpr uint16_t ROW_MOVED_HERE = 0x8000;
constexpr uint16_t ROW_DELETED = 0xC000;

// Why a slot has no row on its page.
enum class RowRefusal : uint8_t {
    None,
    NoSuchSlot,       // a negative slot, or one not below the page's row count
    EntryOffPage,     // the slot's entry would lie past the page end
    StartOffPage,     // the entry's offset lies past the page end
    EndOffPage,       // the offset of the slot before it lies past the page end
    StartInHeader,    // the row would begin inside the page header or the entries up to its own
    EndBeforeStart,   // the row would end before it begins
};

// The row of a slot: page bytes [start, end) and the slot's entry.
struct RowLocation {
    uint32_t start = 0;
    uint32_t end = 0;
    uint16_t entry = 0;

    uint16_t Flags() const { return entry & ROW_FLAGS; }
    bool Deleted() const { return Flags() == ROW_DELETED; }
    bool MovedAway() const { return Flags() == ROW_MOVED_AWAY; }
    uint32_t Length() const { return end - start; }
};

// The page's row count.
inline uint16_t PageRowCount(const JetFormat& format, const uint8_t* page)
{
    return ReadU16(page + format.rowCountAt);
}

// Locates the row of `slot` on `page` (format.pageSize bytes).
inline RowRefusal LocateRow(const JetFormat& format, const uint8_t* page, int slot, RowLocation& row)
{
    const uint32_t rowCount = PageRowCount(format, page);
    if (slot < 0 || static_cast<uint32_t>(slot) >= rowCount)
        return RowRefusal::NoSuchSlot;
    const uint32_t at = format.rowOffsetsAt + 2 * static_cast<uint32_t>(slot);
    if (at + 2 > format.pageSize)
        return RowRefusal::EntryOffPage;
    row.entry = ReadU16(page + at);
    row.start = row.entry & ROW_OFFSET_BITS;
    row.end = slot == 0 ? format.pageSize : ReadU16(page + at - 2) & ROW_OFFSET_BITS;
    if (row.start > format.pageSize)
        return RowRefusal::StartOffPage;
    if (row.end > format.pageSize)
        return RowRefusal::EndOffPage;
    // Only the entries up to this slot are taken as the table's extent: a damaged row count
    // that claims more slots than the page holds does not take the rows away.
    if (row.start < at + 2)
        return RowRefusal::StartInHeader;
    if (row.end < row.start)
        return RowRefusal::EndBeforeStart;
    return RowRefusal::None;
}
