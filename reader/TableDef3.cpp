// Jet 3 table definitions: header, column entries, single-byte column names and indexes.
//
// Layout of the assembled definition: header at 8..42 (row count at 12, column count at 25,
// index count at 27, real-index count at 31), 8 bytes per real index, 18 bytes per column,
// one name record per column (u8 length + one byte per character), 39 bytes of column map
// per real index, 20 bytes per logical index, one name record per index.

#include <algorithm>
#include <array>
#include <cstring>

#include "reader/Mdb3_Info.h"
#include "reader/TableDefParts.h"

namespace {

constexpr int64_t kEntrySize = kJet3Format.column.size;
constexpr int64_t kIndexEntrySize = 20;
// In a logical index entry: the number of its real index (u32) and its type (01h primary
// key, 02h foreign key).
constexpr size_t kIndexRealAt = 4;
constexpr size_t kIndexTypeAt = 19;
constexpr int kMapPairs = 10;

// Reads the index part that follows the column names at `pos`: the column maps, the
// logical entries and the index names, and appends one IndexDef per index to m_indexes,
// named or not.
void ReadIndexes(Mdb3_Info& reader, const std::vector<uint8_t>& def, int64_t pos, int32_t page)
{
    const int64_t size = static_cast<int64_t>(def.size());
    const int64_t count = static_cast<int32_t>(DefU32(def, kJet3Format.tdefIndexCountAt));
    const int64_t realCount = static_cast<int32_t>(DefU32(def, kJet3Format.tdefRealIndexCountAt));

    // One column map per real index. The maps carry no marker, so their number is taken
    // from the real-index count: several logical indexes may share one real index.
    reader.m_indexColumns.clear();
    reader.m_indexEntries3.clear();
    for (int64_t n = 0; n < realCount && pos < size; ++n) {
        std::vector<std::pair<uint16_t, uint8_t>> map;
        for (int j = 0; j < kMapPairs && pos < size; ++j) {
            map.emplace_back(DefU16(def, pos), DefU8(def, pos + 2));
            pos += 3;
        }
        pos += 9;
        reader.m_indexColumns.push_back(std::move(map));
    }

    for (int64_t n = 0; n < count && pos < size; ++n) {
        std::array<uint8_t, kIndexEntrySize> entry;
        DefCopy(def, pos, entry.data(), entry.size());
        reader.m_indexEntries3.push_back(entry);
        pos += kIndexEntrySize;
    }

    // Index names: the length byte is consumed even when it is zero. The bytes are taken
    // one character per byte, as all Jet 3 text, and kept as stored.
    reader.m_indexNames.clear();
    for (int64_t n = 0; n < count && pos < size; ++n) {
        const uint8_t length = DefU8(def, pos);
        pos += 1;
        if (length == 0)
            continue;
        std::u16string name = DefByteText(def, pos, length);
        pos += length;
        if (!name.empty())
            reader.m_indexNames.push_back(std::move(name));
    }

    const auto& entries = reader.m_indexEntries3;
    const auto& names = reader.m_indexNames;
    const auto& maps = reader.m_indexColumns;
    // Every index is kept, named or not. Every logical index has an entry and a name record (a
    // zero length byte is a record of its own), and every index of the fixtures (180 in the
    // Jet 3 files) is named; an index is left without a name only by a damaged definition: a
    // record that reads empty (the later names then move up one place), fewer records than
    // entries, or an entry whose real index lies beyond the entries. An index past the names
    // keeps its place in the list but no type, columns or table page, so neither the tree nor
    // the export shows it; an unnamed one whose column map is read is listed without a name.
    // Jet 4 leaves such indexes out (TableDef4.cpp). A damaged index count cannot add more
    // indexes than the definition could hold entries for.
    const int64_t kept = std::min<int64_t>(
        count, std::max<int64_t>(static_cast<int64_t>(entries.size()), size / kIndexEntrySize));
    for (int64_t n = 0; n < kept; ++n) {
        IndexDef index;
        if (static_cast<size_t>(n) < entries.size() && static_cast<size_t>(n) < names.size()) {
            const auto& entry = entries[static_cast<size_t>(n)];
            const uint8_t type = entry[kIndexTypeAt];
            const int32_t real = ReadI32(&entry[kIndexRealAt]);
            index.isPrimary = index.isUnique = (type & 1) ? 1 : 0;
            index.isForeignKey = (type & 2) ? 1 : 0;
            if (real >= 0 && static_cast<size_t>(real) < entries.size())
                index.name = names[static_cast<size_t>(n)];
            if (real >= 0 && static_cast<size_t>(real) < maps.size()) {
                bool anyFixed = false;
                index.columns = IndexColumnNames(reader.m_columns3, maps[static_cast<size_t>(real)], anyFixed);
                index.tablePage = page;
            }
        }
        reader.m_indexes.push_back(std::move(index));
    }
}

// A Jet 3 name record: u8 length, then one byte per character.
NameRecord ReadNameRecord(const std::vector<uint8_t>& def, int64_t pos)
{
    NameRecord record;
    record.length = DefU8(def, pos);
    record.text = DefByteText(def, pos + 1, record.length);
    record.size = 1 + record.length;
    return record;
}

}  // namespace

bool Mdb3_Info::ParseTableDef(int32_t page)
{
    m_columns3.clear();
    m_tdefRefusal = TableDefRefusal::None;
    if (page < 0 || static_cast<uint64_t>(page) > m_nPageCount)
        return RefuseTableDef(TableDefRefusal::PageOutOfFile);
    std::vector<uint8_t> def;
    if (!AssembleDefinition(*this, page, def))
        return RefuseTableDef(TableDefRefusal::Unreadable);
    const int64_t size = static_cast<int64_t>(def.size());

    std::memcpy(m_tdefHeader3.data(), def.data() + kJet3Format.tdefHeaderAt, m_tdefHeader3.size());
    const int64_t columnCount = DefU16(def, kJet3Format.tdefColumnCountAt);
    const int64_t realIndexCount = static_cast<int32_t>(DefU32(def, kJet3Format.tdefRealIndexCountAt));
    int64_t pos = kJet3Format.tdefRealIndexesAt + kJet3Format.realIndexEntrySize * realIndexCount;
    if (columnCount == 0)
        return RefuseTableDef(TableDefRefusal::NoColumns);
    if (pos > kJet3Format.pageSize || pos <= 0)
        return RefuseTableDef(TableDefRefusal::RealIndexesPastPage);

    if (!ReadColumnEntries(*this, def, columnCount, kEntrySize, ReadNameRecord, pos, m_columns3))
        return RefuseTableDef(TableDefRefusal::ColumnsPastFile);

    if (m_bCollectIndexes == 1 && pos < size)
        ReadIndexes(*this, def, pos, page);

    if (m_columns3.empty())
        return RefuseTableDef(TableDefRefusal::NoColumns);
    if (columnCount < 255)
        SortColumns();
    m_nPageRows = static_cast<uint16_t>(TdefRowCount());
    return true;
}
