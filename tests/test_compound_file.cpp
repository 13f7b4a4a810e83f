// The compound file: a small one built sector by sector (FAT, directory, mini FAT, mini
// stream, a regular stream), read whole; then damaged chains and directories, each ending its
// stream with a log line instead of looping or reading outside the file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>

#include "reader/CompoundFile.h"
#include "tests/support/VbaImages.h"

namespace {

Bytes Pattern(size_t size, uint8_t seed)
{
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7);
    return bytes;
}

// Writes `v` little-endian at `at`; for example 0x00001234 becomes 34 12 00 00. There is no bounds
// check, so the four bytes must lie inside `out`.
void Set32(Bytes& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// Gives null when either the storage or the stream under it is missing, so callers can assert on a
// single pointer.
const StorageNode* Find(const StorageNode& root, const std::u16string& storage, const std::u16string& stream)
{
    const StorageNode* vba = root.Child(storage);
    return vba == nullptr ? nullptr : vba->Child(stream);
}

TEST(CompoundFile, ReadsStoragesAndStreamsOfBothSectorSizes)
{
    const Bytes dir = Pattern(200, 1);      // under the cutoff: mini stream
    const Bytes module = Pattern(5000, 9);  // regular sectors
    const CompoundImage image = CompoundFileImage(dir, module);
    // Foreign bytes in front, as the rows of MSysAccessObjects put them.
    Bytes data = {0x05, 0x00, 0x00, 0x00, 0x12};
    data.insert(data.end(), image.bytes.begin(), image.bytes.end());
    // The signature is searched past the five foreign bytes, and the reader is then handed the
    // data from that offset, so it sees the header at its own offset zero.
    const size_t start = FindCompoundFileSignature(data.data(), data.size());
    ASSERT_EQ(start, 5u);

    StorageNode root;
    std::vector<std::string> log;
    ASSERT_TRUE(ReadCompoundFile(data.data() + start, data.size() - start, root, log));
    // gtest evaluates the streamed message only when the expectation fails, so `log.front()` runs
    // only on a non-empty log.
    EXPECT_TRUE(log.empty()) << log.front();
    EXPECT_EQ(root.name, u"Root Entry");
    const StorageNode* dirStream = Find(root, u"vba", u"DIR");  // names compare without case
    const StorageNode* moduleStream = Find(root, u"VBA", u"Module1");
    ASSERT_NE(dirStream, nullptr);
    ASSERT_NE(moduleStream, nullptr);
    EXPECT_EQ(dirStream->bytes, dir);
    EXPECT_EQ(moduleStream->bytes, module);
}

// One way to damage a copy of the image. `apply` gets the image's offsets so it can aim at a FAT
// or directory field.
struct Damage {
    const char* name;
    std::function<void(Bytes&, const CompoundImage&)> apply;
    bool moduleCut;  // Module1 comes back shorter than stated
};

TEST(CompoundFile, DamageEndsTheStreamWithALogLine)
{
    const Bytes dir = Pattern(200, 1);
    const Bytes module = Pattern(5000, 9);
    const CompoundImage image = CompoundFileImage(dir, module);
    // Each FAT entry is four bytes holding the next sector of a chain, so sector n's link lies at
    // fatOffset + 4n.
    const auto fatEntry = [&](uint32_t sector) { return image.fatOffset + 4 * sector; };
    // Directory entries are 128 bytes each; the fields used here follow the compound file layout
    // (0x48 and 0x4C sibling and child links, 0x74 start sector, 0x78 stream size).
    const auto dirEntry = [&](size_t index, size_t field) { return image.directoryOffset + 128 * index + field; };
    const std::vector<Damage> cases = {
        {"a sector that follows itself",
         [&](Bytes& b, const CompoundImage& i) { Set32(b, fatEntry(i.moduleFirstSector + 1), i.moduleFirstSector + 1); },
         true},
        {"a chain that leads back", [&](Bytes& b, const CompoundImage& i) {
             // Module1's third sector links back to its first, a cycle of three sectors that the
             // reader has to break.
             Set32(b, fatEntry(i.moduleFirstSector + 2), i.moduleFirstSector); }, true},
        {"a sector outside the file", [&](Bytes& b, const CompoundImage& i) {
             Set32(b, fatEntry(i.moduleFirstSector), 70000); }, true},
        {"a first sector outside the file", [&](Bytes& b, const CompoundImage&) { Set32(b, dirEntry(3, 0x74), 999999); },
         true},
        {"a stated size beyond the file", [&](Bytes& b, const CompoundImage&) { Set32(b, dirEntry(3, 0x78), 0x7FFFFFFF); },
         false},
        {"the file cut in the stream", [&](Bytes& b, const CompoundImage&) { b.erase(b.end() - std::min<std::ptrdiff_t>(1000, std::ssize(b)), b.end()); }, true},
        {"a sibling that points to itself", [&](Bytes& b, const CompoundImage&) { Set32(b, dirEntry(3, 0x48), 3); },
         false},
        {"a child that points to its parent", [&](Bytes& b, const CompoundImage&) { Set32(b, dirEntry(1, 0x4C), 1); },
         false},
        {"a mini sector outside the mini stream", [&](Bytes& b, const CompoundImage&) { Set32(b, dirEntry(2, 0x74), 5000); },
         false},
    };
    // Each case damages its own fresh copy, so one damage never masks another.
    for (const Damage& c : cases) {
        Bytes data = image.bytes;
        c.apply(data, image);
        StorageNode root;
        std::vector<std::string> log;
        // The return value is not checked here, since a reader may still succeed partly; what
        // counts is that it logs and returns at all.
        ReadCompoundFile(data.data(), data.size(), root, log);
        EXPECT_FALSE(log.empty()) << c.name;
        // For cuts, Module1 must still be found, and what it holds must be a strict prefix of the
        // real module bytes.
        if (c.moduleCut) {
            const StorageNode* stream = Find(root, u"VBA", u"Module1");
            ASSERT_NE(stream, nullptr) << c.name;
            EXPECT_LT(stream->bytes.size(), module.size()) << c.name;
            // What it gives is the stream's own beginning.
            EXPECT_TRUE(std::equal(stream->bytes.begin(), stream->bytes.end(), module.begin())) << c.name;
        }
    }
}

TEST(CompoundFile, HeadersThatAreNoCompoundFileAreRefused)
{
    // Ten-byte streams keep the image minimal; these cases damage only the header and directory.
    const CompoundImage image = CompoundFileImage(Pattern(10, 1), Pattern(10, 2));
    const std::vector<std::pair<const char*, std::function<void(Bytes&)>>> cases = {
        {"shorter than a header", [](Bytes& b) { b.resize(300); }},
        {"no signature", [](Bytes& b) { b[0] = 0; }},
        {"unknown sector size", [](Bytes& b) { b[0x1E] = 10; }},
        {"no root entry", [](Bytes& b) { b[512 * 2 + 0x42] = 2; }},
    };
    // Every one of these must be refused outright, with a reason in the log.
    for (const auto& [name, apply] : cases) {
        Bytes data = image.bytes;
        apply(data);
        StorageNode root;
        std::vector<std::string> log;
        EXPECT_FALSE(ReadCompoundFile(data.data(), data.size(), root, log)) << name;
        EXPECT_FALSE(log.empty()) << name;
    }
}

}  // namespace
