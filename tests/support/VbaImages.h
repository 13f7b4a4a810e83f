#pragma once
// Small VBA project images for the tests and the benchmark: compressed containers, "dir"
// streams, module streams and compound files, built byte by byte as the formats lay them out.

#include <cstdint>
#include <string>
#include <vector>

#include "reader/StorageTree.h"

using Bytes = std::vector<uint8_t>;

// A compressed container that holds `text` with literal tokens only: each chunk of up to
// 3640 bytes is a header (0xB000 | (size - 3)), then a flag byte 00h before every 8 bytes.
Bytes LiteralContainer(const std::string& text);

struct DirModuleImage {
    std::string name;
    std::string streamName;
    uint32_t offset = 0;
    bool procedural = true;
};

// A "dir" stream's records (not compressed): project "Proj" in code page `codePage`, one
// registered reference "stdole", and the modules.
Bytes DirRecords(const std::vector<DirModuleImage>& modules, uint16_t codePage = 1252);

// A module stream: `pcode` bytes of compiled code, then the source's container.
Bytes ModuleStream(const Bytes& pcode, const std::string& source);

// A storage "VBA" with "dir" (compressed records), "_VBA_PROJECT" and one stream per module,
// each module's compiled code `pcode`.
StorageNode VbaStorageImage(const std::vector<std::pair<std::string, std::string>>& modules, const Bytes& pcode);

// A version 3 compound file (512-byte sectors): a root entry, a storage "VBA" holding a short
// stream "dir" (in the mini stream) and a stream "Module1" of regular sectors.
// Layout: sector 0 FAT, 1 directory, 2 mini FAT, 3... the mini stream, then Module1's sectors.
struct CompoundImage {
    Bytes bytes;
    uint32_t moduleFirstSector = 0;  // Module1's first sector
    size_t directoryOffset = 512 * 2;  // where the directory's first entry lies
    size_t fatOffset = 512;
};
CompoundImage CompoundFileImage(const Bytes& dir, const Bytes& module);
