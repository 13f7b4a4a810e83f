/*
 * Tracks, for each unique or primary index of an export table, whether the rows added so far keep
 * its key unique. Add hashes each row's key columns with 64-bit FNV-1a into a set per index. A
 * repeated hash, or a null in a primary key, turns that index's flag off for good, and Unique
 * reports the flags.
 */
#include "export/UniqueKeys.h"

#include <cstring>

namespace {

void Mix(uint64_t& hash, const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 0x100000001B3ull;  // FNV-1a
    }
}

}  // namespace

CUniqueKeys::CUniqueKeys(const ExportTable& table)
    : m_table(table), m_unique(table.indexes.size()), m_seen(table.indexes.size())
{
    for (size_t i = 0; i < table.indexes.size(); ++i)
        m_unique[i] = table.indexes[i].unique || table.indexes[i].primary;
}

void CUniqueKeys::Add(const std::vector<DataValue>& values)
{
    for (size_t i = 0; i < m_table.indexes.size(); ++i) {
        if (!m_unique[i])
            continue;
        const ExportIndex& index = m_table.indexes[i];
        uint64_t hash = 0xCBF29CE484222325ull;
        bool anyNull = false;
        for (int c : index.columns) {
            // A key column beyond the row's values counts as null.
            if (static_cast<size_t>(c) >= values.size()) {
                anyNull = true;
                continue;
            }
            const DataValue& v = values[static_cast<size_t>(c)];
            const uint8_t kind = static_cast<uint8_t>(v.kind);
            Mix(hash, &kind, 1);
            anyNull = anyNull || v.kind == DataKind::Null;
            Mix(hash, &v.integer, sizeof v.integer);
            const double real = v.real == 0 ? 0.0 : v.real;  // 0 and -0 are one key
            Mix(hash, &real, sizeof real);
            // Each length is mixed in before its contents, so "ab" then "c" and "a" then "bc" hash
            // apart.
            const uint64_t textSize = v.text.size();
            Mix(hash, &textSize, sizeof textSize);
            Mix(hash, v.text.data(), v.text.size() * sizeof(char16_t));
            const uint64_t byteSize = v.bytes.size();
            Mix(hash, &byteSize, sizeof byteSize);
            Mix(hash, v.bytes.data(), v.bytes.size());
        }
        if (anyNull) {
            // Rows with a null key column never collide in a unique index; a primary key
            // takes no null at all.
            if (index.primary)
                m_unique[i] = false;
            continue;
        }
        // Once a hash repeats, the flag goes off and the set is emptied to free its memory; later
        // rows skip this index at the flag test.
        if (!m_seen[i].insert(hash).second) {
            m_unique[i] = false;
            m_seen[i].clear();
        }
    }
}
