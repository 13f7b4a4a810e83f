#pragma once
// Watches the rows of a table for the keys of its unique indexes, so that a script can create
// an index that recovered rows break (damaged files hold such rows) as a plain index instead.
// Keys are kept as 64-bit hashes of their values: two different keys sharing a hash would
// make an index plain without need, never the other way round.

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "reader/DataValue.h"
#include "export/ExportSchema.h"

class CUniqueKeys {
public:
    explicit CUniqueKeys(const ExportTable& table);
    void Add(const std::vector<DataValue>& values);
    // Per index of the table: true while its rows keep it unique (a primary key also needs
    // every key column filled).
    const std::vector<bool>& Unique() const { return m_unique; }

private:
    const ExportTable& m_table;
    std::vector<bool> m_unique;
    std::vector<std::unordered_set<uint64_t>> m_seen;
};
