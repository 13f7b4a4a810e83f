#pragma once
// Damaged copies of a database file for the corruption sweep: every kind of damage that a
// broken disk, a cut copy or a faulty writer leaves, made from a fixed seed so that every run
// damages the same bytes.

#include <cstdint>
#include <string>
#include <vector>

using FileBytes = std::vector<unsigned char>;

// A small deterministic generator (splitmix64), the same on every platform.
class CSweepRandom {
public:
    explicit CSweepRandom(uint64_t seed) : m_nState(seed) {}
    uint64_t Next();
    // A number in 0 .. bound - 1 (0 when bound is 0).
    uint64_t Below(uint64_t bound) { return bound == 0 ? 0 : Next() % bound; }

private:
    uint64_t m_nState;
};

// Where a long-text (memo) value's 12-byte reference lies in the file.
struct MemoReference {
    uint32_t dataPage = 0;  // the data page that holds the row
    uint32_t offset = 0;    // page offset of the reference
};

struct DamagedCopy {
    std::string label;  // the kind of damage, for the failure message
    FileBytes bytes;
};

// The page geometry and page kinds of an undamaged file.
struct FileLayout {
    uint32_t pageSize = 4096;
    uint64_t pageCount = 0;
    std::vector<uint32_t> definitionPages;  // type 2
    std::vector<uint32_t> dataPages;        // type 1
};
FileLayout ReadLayout(const FileBytes& bytes, int generation);

// The damaged copies of one file: random bit flips and byte runs in random pages, a page of
// zeros, a page of FFh, pages swapped, the file cut at odd lengths, a damaged encoding key in
// the header, table-definition chains
// turned into loops, a memo chain turned into a loop (when `memo` is given), and huge counts
// and lengths written into table definitions and into a data page's row table.
std::vector<DamagedCopy> MakeDamagedCopies(const FileBytes& original, int generation, uint64_t seed,
                                           const MemoReference* memo);
