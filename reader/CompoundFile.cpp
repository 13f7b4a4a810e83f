// The compound file, all numbers little-endian:
//
//   header   (first 512 bytes; a 4096-byte sector file pads its header to one sector)
//     00h signature D0 CF 11 E0 A1 B1 1A E1    1Ah major version (3 or 4)
//     1Eh sector shift (9: 512 bytes, 12: 4096) 20h mini sector shift (6: 64 bytes)
//     2Ch number of FAT sectors                 30h first directory sector
//     38h mini stream cutoff (4096)             3Ch first mini FAT sector, 40h their number
//     44h first DIFAT sector, 48h their number  4Ch the first 109 FAT sector numbers
//   sector n lies at (n + 1) * sector size. The FAT gives each sector its successor
//   (FFFFFFFEh ends a chain, numbers above FFFFFFFAh are no sectors); a DIFAT sector holds
//   further FAT sector numbers and, last, the next DIFAT sector.
//   directory entry (128 bytes): 00h name (UTF-16, 32 characters), 40h name length in bytes
//     (the terminating zero included), 42h type (1 storage, 2 stream, 5 root), 44h left
//     sibling, 48h right sibling, 4Ch child, 74h first sector, 78h stream size (8 bytes;
//     version 3 files use the low 4). Siblings form a tree under their storage's child.
//   A stream shorter than the cutoff lies in the mini stream (the root entry's stream), in
//   64-byte mini sectors chained by the mini FAT.
//
// Every sector number is checked against the file and every chain against the sectors it
// has already visited: a damaged chain ends its stream with a log line.

#include "reader/CompoundFile.h"

#include <algorithm>
#include <cstring>
#include <set>

const uint8_t kCompoundFileSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

namespace {

constexpr uint32_t kMaxRegularSector = 0xFFFFFFFA;
constexpr uint32_t kNoEntry = 0xFFFFFFFF;
constexpr size_t kHeaderSize = 512;
constexpr size_t kHeaderFatSlots = 109;
constexpr size_t kDirEntrySize = 128;
constexpr uint8_t kStorageEntry = 1;
constexpr uint8_t kStreamEntry = 2;
constexpr uint8_t kRootEntry = 5;
// Storages nest no deeper than this in anything this reader meets.
constexpr int kMaxDepth = 32;
// The most bytes that all streams together may hold: a few times the file, and a little more.
constexpr uint64_t kStreamBytesPerFileByte = 4;
constexpr uint64_t kStreamByteAllowance = 1u << 20;

uint16_t U16At(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }
uint32_t U32At(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) | (static_cast<uint32_t>(at[2]) << 16) |
           (static_cast<uint32_t>(at[3]) << 24);
}

struct DirEntry {
    std::u16string name;
    uint8_t type = 0;
    uint32_t left = kNoEntry;
    uint32_t right = kNoEntry;
    uint32_t child = kNoEntry;
    uint32_t start = 0;
    uint64_t size = 0;
};

class CCompoundReader {
public:
    CCompoundReader(const uint8_t* data, size_t size, std::vector<std::string>& log)
        : m_pData(data), m_nSize(size), m_log(log)
    {
    }

    bool Read(StorageNode& root)
    {
        if (!ReadHeader())
            return false;
        ReadFat();
        if (!ReadDirectory())
            return false;
        const DirEntry& rootEntry = m_entries[0];
        m_miniStream = ReadChain(false, rootEntry.start, rootEntry.size, "the mini stream");
        m_miniFat = ToEntries(ReadChain(false, m_nFirstMiniFat, uint64_t{m_nMiniFatSectors} * m_nSectorSize, "the mini FAT"));
        root = StorageNode{};
        root.name = rootEntry.name;
        std::set<uint32_t> used{0};
        AddChildren(root, rootEntry.child, used, 0);
        return true;
    }

private:
    bool ReadHeader()
    {
        if (m_nSize < kHeaderSize || std::memcmp(m_pData, kCompoundFileSignature, 8) != 0) {
            m_log.push_back("compound file: no header");
            return false;
        }
        m_nMajor = U16At(m_pData + 0x1A);
        const uint16_t shift = U16At(m_pData + 0x1E);
        const uint16_t miniShift = U16At(m_pData + 0x20);
        if ((shift != 9 && shift != 12) || miniShift != 6) {
            m_log.push_back("compound file: sector sizes " + std::to_string(shift) + "/" + std::to_string(miniShift) +
                            " not known");
            return false;
        }
        m_nSectorSize = size_t{1} << shift;
        m_nMiniSectorSize = size_t{1} << miniShift;
        m_nFatSectors = U32At(m_pData + 0x2C);
        m_nFirstDirectory = U32At(m_pData + 0x30);
        m_nMiniCutoff = U32At(m_pData + 0x38);
        m_nFirstMiniFat = U32At(m_pData + 0x3C);
        m_nMiniFatSectors = U32At(m_pData + 0x40);
        m_nFirstDifat = U32At(m_pData + 0x44);
        m_nDifatSectors = U32At(m_pData + 0x48);
        // Sectors that the data holds at least in part.
        m_nSectorCount = m_nSize > m_nSectorSize ? (m_nSize - m_nSectorSize + m_nSectorSize - 1) / m_nSectorSize : 0;
        return true;
    }

    // Sector `sector`'s bytes (fewer for a last sector that the data holds in part); false for
    // a sector number that the data does not hold.
    bool Sector(uint32_t sector, std::vector<uint8_t>& out) const
    {
        if (sector >= m_nSectorCount)
            return false;
        const size_t offset = (static_cast<size_t>(sector) + 1) * m_nSectorSize;
        const size_t count = std::min(m_nSectorSize, m_nSize - offset);
        out.assign(m_pData + offset, m_pData + offset + count);
        return true;
    }

    static std::vector<uint32_t> ToEntries(const std::vector<uint8_t>& bytes)
    {
        std::vector<uint32_t> entries(bytes.size() / 4);
        for (size_t i = 0; i < entries.size(); ++i)
            entries[i] = U32At(bytes.data() + 4 * i);
        return entries;
    }

    void ReadFat()
    {
        std::vector<uint32_t> fatSectors;
        for (size_t i = 0; i < kHeaderFatSlots && fatSectors.size() < m_nFatSectors; ++i)
            fatSectors.push_back(U32At(m_pData + 0x4C + 4 * i));
        std::set<uint32_t> visited;
        std::vector<uint8_t> sector;
        uint32_t difat = m_nFirstDifat;
        for (uint32_t n = 0; n < m_nDifatSectors && difat <= kMaxRegularSector && fatSectors.size() < m_nFatSectors;
             ++n) {
            if (!visited.insert(difat).second || !Sector(difat, sector) || sector.size() < m_nSectorSize) {
                m_log.push_back("compound file: DIFAT sector " + std::to_string(difat) + " loops or lies outside");
                break;
            }
            const size_t slots = m_nSectorSize / 4 - 1;
            for (size_t i = 0; i < slots && fatSectors.size() < m_nFatSectors; ++i)
                fatSectors.push_back(U32At(sector.data() + 4 * i));
            difat = U32At(sector.data() + 4 * slots);
        }
        for (const uint32_t fatSector : fatSectors) {
            if (!Sector(fatSector, sector)) {
                m_log.push_back("compound file: FAT sector " + std::to_string(fatSector) + " lies outside");
                sector.clear();
            }
            // A missing or cut-off FAT sector counts as free sectors, which keeps the positions
            // of the entries that follow.
            sector.resize(m_nSectorSize, 0xFF);
            const std::vector<uint32_t> entries = ToEntries(sector);
            m_fat.insert(m_fat.end(), entries.begin(), entries.end());
        }
    }

    // The bytes of a chain from `start`, at most `length` of them: regular sectors of the file
    // chained by the FAT, or mini sectors of the mini stream chained by the mini FAT.
    std::vector<uint8_t> ReadChain(bool mini, uint32_t start, uint64_t length, const std::string& what)
    {
        const std::vector<uint32_t>& table = mini ? m_miniFat : m_fat;
        const size_t unit = mini ? m_nMiniSectorSize : m_nSectorSize;
        std::vector<uint8_t> bytes;
        std::set<uint32_t> visited;
        std::vector<uint8_t> sector;
        uint32_t current = start;
        while (bytes.size() < length && current <= kMaxRegularSector) {
            if (!visited.insert(current).second) {
                m_log.push_back("compound file: the chain of " + what + " loops at sector " + std::to_string(current));
                break;
            }
            if (mini) {
                const size_t offset = static_cast<size_t>(current) * unit;
                if (offset >= m_miniStream.size()) {
                    m_log.push_back("compound file: " + what + " leaves the mini stream at sector " +
                                    std::to_string(current));
                    break;
                }
                const size_t count = std::min(unit, m_miniStream.size() - offset);
                bytes.insert(bytes.end(), m_miniStream.begin() + static_cast<std::ptrdiff_t>(offset),
                             m_miniStream.begin() + static_cast<std::ptrdiff_t>(offset + count));
            } else {
                if (!Sector(current, sector)) {
                    m_log.push_back("compound file: " + what + " leaves the file at sector " + std::to_string(current));
                    break;
                }
                bytes.insert(bytes.end(), sector.begin(), sector.end());
            }
            if (current >= table.size()) {
                m_log.push_back("compound file: sector " + std::to_string(current) + " of " + what +
                                " has no allocation entry");
                break;
            }
            current = table[current];
        }
        if (bytes.size() < length && length != UINT64_MAX)
            m_log.push_back("compound file: " + what + " is cut off at " + std::to_string(bytes.size()) + " of " +
                            std::to_string(length) + " bytes");
        if (bytes.size() > length)
            bytes.resize(static_cast<size_t>(length));
        return bytes;
    }

    bool ReadDirectory()
    {
        const std::vector<uint8_t> bytes = ReadChain(false, m_nFirstDirectory, UINT64_MAX, "the directory");
        for (size_t offset = 0; offset + kDirEntrySize <= bytes.size(); offset += kDirEntrySize) {
            const uint8_t* at = bytes.data() + offset;
            DirEntry entry;
            const size_t nameBytes = std::min<size_t>(U16At(at + 0x40), 64);
            for (size_t i = 0; i + 1 < nameBytes; i += 2) {
                const char16_t c = static_cast<char16_t>(U16At(at + i));
                if (c == 0)
                    break;
                entry.name.push_back(c);
            }
            entry.type = at[0x42];
            entry.left = U32At(at + 0x44);
            entry.right = U32At(at + 0x48);
            entry.child = U32At(at + 0x4C);
            entry.start = U32At(at + 0x74);
            entry.size = m_nMajor == 3 ? U32At(at + 0x78) : (U32At(at + 0x78) | (uint64_t{U32At(at + 0x7C)} << 32));
            m_entries.push_back(std::move(entry));
        }
        if (m_entries.empty() || m_entries[0].type != kRootEntry) {
            m_log.push_back("compound file: no root entry in the directory");
            return false;
        }
        return true;
    }

    // The entries of the sibling tree from `first`, each at most once, in tree order.
    std::vector<uint32_t> Siblings(uint32_t first, std::set<uint32_t>& used)
    {
        std::vector<uint32_t> ordered;
        std::vector<uint32_t> pending{first};
        while (!pending.empty()) {
            const uint32_t id = pending.back();
            pending.pop_back();
            if (id == kNoEntry)
                continue;
            if (id >= m_entries.size() || !used.insert(id).second) {
                m_log.push_back("compound file: directory entry " + std::to_string(id) + " lies outside or repeats");
                continue;
            }
            ordered.push_back(id);
            pending.push_back(m_entries[id].right);
            pending.push_back(m_entries[id].left);
        }
        return ordered;
    }

    void AddChildren(StorageNode& parent, uint32_t first, std::set<uint32_t>& used, int depth)
    {
        if (depth >= kMaxDepth) {
            m_log.push_back("compound file: storages nest too deep");
            return;
        }
        for (const uint32_t id : Siblings(first, used)) {
            const DirEntry& entry = m_entries[id];
            if (entry.type != kStorageEntry && entry.type != kStreamEntry)
                continue;
            StorageNode node;
            node.name = entry.name;
            if (entry.type == kStreamEntry) {
                node.stream = true;
                // No stream holds more bytes than the file.
                const uint64_t length = std::min<uint64_t>(entry.size, m_nSize);
                const std::string what = "stream " + std::to_string(id);
                // Streams may share sectors in a damaged file: all of them together read no
                // more than a few times the file, so that many entries cannot make it grow.
                if (m_nStreamBytes + length > kStreamBytesPerFileByte * m_nSize + kStreamByteAllowance) {
                    m_log.push_back("compound file: " + what + " is left out; the streams read already hold more "
                                    "bytes than the file could");
                } else {
                    node.bytes = ReadChain(length < m_nMiniCutoff, entry.start, length, what);
                    m_nStreamBytes += node.bytes.size();
                }
            } else {
                AddChildren(node, entry.child, used, depth + 1);
            }
            parent.children.push_back(std::move(node));
        }
    }

    const uint8_t* m_pData;
    size_t m_nSize;
    std::vector<std::string>& m_log;
    uint16_t m_nMajor = 3;
    size_t m_nSectorSize = 512;
    size_t m_nMiniSectorSize = 64;
    size_t m_nSectorCount = 0;
    uint32_t m_nFatSectors = 0;
    uint32_t m_nFirstDirectory = 0;
    uint32_t m_nMiniCutoff = 4096;
    uint32_t m_nFirstMiniFat = 0;
    uint32_t m_nMiniFatSectors = 0;
    uint32_t m_nFirstDifat = 0;
    uint32_t m_nDifatSectors = 0;
    std::vector<uint32_t> m_fat;
    std::vector<uint32_t> m_miniFat;
    std::vector<uint8_t> m_miniStream;
    std::vector<DirEntry> m_entries;
    uint64_t m_nStreamBytes = 0;  // bytes of the streams read so far
};

}  // namespace

bool ReadCompoundFile(const uint8_t* data, size_t size, StorageNode& root, std::vector<std::string>& log)
{
    if (data == nullptr)
        return false;
    return CCompoundReader(data, size, log).Read(root);
}

size_t FindCompoundFileSignature(const uint8_t* data, size_t size)
{
    if (data == nullptr || size < sizeof kCompoundFileSignature)
        return size;
    const uint8_t* end = data + size;
    const uint8_t* found = std::search(data, end, kCompoundFileSignature, kCompoundFileSignature + 8);
    return found == end ? size : static_cast<size_t>(found - data);
}
