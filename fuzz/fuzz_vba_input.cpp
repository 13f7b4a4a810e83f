// VBA target: the structures of a VBA project. The first input byte picks the part (low two
// bits), the rest is its input:
//   0  DecompressContainer and DecompressFirstChunk of the bytes, and the source search
//   1  ParseDirStream of the bytes as records
//   2  ParseDirStream of what the bytes decompress to
//   3  ReadCompoundFile of the bytes, then FindVbaStorage and ReadVbaProject of what it holds

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "reader/CompoundFile.h"
#include "vba/Decompress.h"
#include "vba/DirStream.h"
#include "vba/SourceSearch.h"
#include "vba/VbaProject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t selector = data[0] & 3;
    const uint8_t* bytes = data + 1;
    const size_t length = size - 1;
    std::vector<uint8_t> out;
    switch (selector) {
    case 0: {
        DecompressContainer(bytes, length, out);
        out.clear();
        DecompressFirstChunk(bytes, length, out);
        SearchSource(std::vector<uint8_t>(bytes, bytes + length), 0);
        break;
    }
    case 1:
        ParseDirStream(bytes, length);
        break;
    case 2:
        DecompressContainer(bytes, length, out);
        ParseDirStream(out.data(), out.size());
        break;
    default: {
        StorageNode root;
        std::vector<std::string> log;
        if (ReadCompoundFile(bytes, length, root, log))
            if (const StorageNode* storage = FindVbaStorage(root))
                ReadVbaProject(*storage);
        break;
    }
    }
    return 0;
}
