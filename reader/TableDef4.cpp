// Jet 4 table definitions: header, column entries, UTF-16 column names and indexes.
//
// Layout of the assembled definition: header at 8..62 (row count at 16, column count at 45,
// index count at 47, real-index count at 51), 12 bytes per real index, 25 bytes per column,
// one name record per column (u16 byte length + UTF-16LE text), 52 bytes of column map per
// real index, 28 bytes per logical index, one name record per index.

#include <algorithm>
#include <array>
#include <cstring>

#include "reader/Mdb_Info.h"
#include "reader/TableDefParts.h"

namespace {

constexpr int64_t kEntrySize = kJet4Format.column.size;
constexpr int64_t kIndexEntrySize = 28;
// In a logical index entry: the number of its real index (u32) and its type (01h primary
// key, 02h foreign key).
constexpr size_t kIndexRealAt = 8;
constexpr size_t kIndexTypeAt = 23;
constexpr uint32_t kColumnMapMarker = 0x783;
constexpr int kMapPairs = 10;

// Reads the index part that follows the column names at `pos`: the column maps, the
// logical entries and the index names, and appends the named indexes to m_indexes.
void ReadIndexes(Mdb_Info& reader, const std::vector<uint8_t>& def, int64_t pos, int32_t page)
{
    const int64_t size = static_cast<int64_t>(def.size());
    const int64_t count = static_cast<int32_t>(DefU32(def, kJet4Format.tdefIndexCountAt));

    reader.m_indexColumns.clear();
    reader.m_indexEntries4.clear();
    for (int64_t n = 0; n < count; ++n) {
        if (DefU32(def, pos) != kColumnMapMarker)
            break;
        pos += 4;
        std::vector<std::pair<uint16_t, uint8_t>> map;
        for (int j = 0; j < kMapPairs && pos < size; ++j) {
            map.emplace_back(DefU16(def, pos), DefU8(def, pos + 2));
            pos += 3;
        }
        pos += 18;
        reader.m_indexColumns.push_back(std::move(map));
    }

    for (int64_t n = 0; n < count && pos < size; ++n) {
        std::array<uint8_t, kIndexEntrySize> entry;
        DefCopy(def, pos, entry.data(), entry.size());
        reader.m_indexEntries4.push_back(entry);
        pos += kIndexEntrySize;
    }

    reader.m_indexNames.clear();
    for (int64_t n = 0; n < count; ++n) {
        const int16_t length = static_cast<int16_t>(DefU16(def, pos));
        // An invalid length is not consumed, so every later record reads the same length:
        // nothing more can be taken.
        if (length >= 512 || length <= 0 || pos >= size)
            break;
        pos += 2;
        std::u16string name = TrimUnicodeSpace(DefUtf16Text(def, pos, length));
        pos += length;
        if (!name.empty())
            reader.m_indexNames.push_back(std::move(name));
    }

    const auto& entries = reader.m_indexEntries4;
    const auto& names = reader.m_indexNames;
    const auto& maps = reader.m_indexColumns;
    // Only indexes with an entry and a name are collected. Every logical index has a name
    // record, and every index of the fixtures (794 in the Jet 4 files) is named; an index is
    // left without one only by a damaged definition: the name list ends at the first record
    // whose length is 0 or 512 and more (its length field cannot be stepped over, so no later
    // name can be placed), or the entry names a real index beyond the names read. Such an
    // index is left out rather than listed under a name that may be another index's. Jet 3
    // keeps such indexes in the list (TableDef3.cpp); there one past the names carries no table
    // page, so the tree and the export show it no more than they would here.
    const int64_t usable = std::min<int64_t>(count, static_cast<int64_t>(std::min(entries.size(), names.size())));
    for (int64_t n = 0; n < usable; ++n) {
        const auto& entry = entries[static_cast<size_t>(n)];
        IndexDef index;
        const uint8_t type = entry[kIndexTypeAt];
        const int32_t real = ReadI32(&entry[kIndexRealAt]);
        index.isPrimary = index.isUnique = (type & 1) ? 1 : 0;
        index.isForeignKey = (type & 2) ? 1 : 0;
        if (real >= 0 && static_cast<size_t>(real) < names.size())
            index.name = names[static_cast<size_t>(n)];
        if (real >= 0 && static_cast<size_t>(real) < maps.size()) {
            bool anyFixed = false;
            index.columns = IndexColumnNames(reader.m_columns4, maps[static_cast<size_t>(real)], anyFixed);
            // The file keeps uniqueness in the real index: bit 01h of the flags byte at offset 46
            // of its 52-byte column map, set on every primary key of the fixtures. The listing
            // does not read that byte; it calls a Jet 4 index unique when it is a primary key or
            // when one of its columns is fixed-length, and the tree's IsUnique texts and the
            // export's unique indexes have always followed that rule. It is the listing's rule,
            // not the file's: on the fixtures it disagrees with the flag for 195 of the 758
            // indexes that are no foreign keys (plain indexes on a Long column, unique ones on
            // text columns).
            if (anyFixed)
                index.isUnique = 1;
            index.tablePage = page;
        }
        index.name = TrimUnicodeSpace(index.name);
        if (!index.name.empty())
            reader.m_indexes.push_back(std::move(index));
    }
}

// A Jet 4 name record: u16 byte length, then UTF-16LE text. A zero length is an empty name; a
// length above 510 cannot be trusted, so the record is taken as its length field alone and
// the next name follows it.
NameRecord ReadNameRecord(const std::vector<uint8_t>& def, int64_t pos)
{
    NameRecord record;
    record.length = DefU16(def, pos);
    record.size = 2;
    if (record.length >= 1 && record.length <= 510) {
        record.text = DefUtf16Text(def, pos + 2, record.length);
        record.size += record.length;
    }
    return record;
}

}  // namespace

bool Mdb_Info::ParseTableDef(int32_t page)
{
    m_columns4.clear();
    m_tdefRefusal = TableDefRefusal::None;
    if (page < 0 || static_cast<uint64_t>(page) > m_nPageCount)
        return RefuseTableDef(TableDefRefusal::PageOutOfFile);
    std::vector<uint8_t> def;
    if (!AssembleDefinition(*this, page, def))
        return RefuseTableDef(TableDefRefusal::Unreadable);

    std::memcpy(m_tdefHeader4.data(), def.data() + kJet4Format.tdefHeaderAt, m_tdefHeader4.size());
    const int64_t columnCount = DefU16(def, kJet4Format.tdefColumnCountAt);
    const int64_t realIndexCount = static_cast<int32_t>(DefU32(def, kJet4Format.tdefRealIndexCountAt));
    int64_t pos = kJet4Format.tdefRealIndexesAt + kJet4Format.realIndexEntrySize * realIndexCount;
    if (columnCount == 0)
        return RefuseTableDef(TableDefRefusal::NoColumns);
    if (pos > kJet4Format.pageSize || pos <= 0)
        return RefuseTableDef(TableDefRefusal::RealIndexesPastPage);

    if (!ReadColumnEntries(*this, def, columnCount, kEntrySize, ReadNameRecord, pos, m_columns4))
        return RefuseTableDef(TableDefRefusal::ColumnsPastFile);

    if (m_bCollectIndexes == 1)
        ReadIndexes(*this, def, pos, page);

    if (m_columns4.empty())
        return RefuseTableDef(TableDefRefusal::NoColumns);
    if (columnCount < 255)
        SortColumns();
    m_nPageRows = static_cast<uint16_t>(TdefRowCount());
    return true;
}
