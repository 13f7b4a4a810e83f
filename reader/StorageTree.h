#pragma once
// A compound storage as a tree: storages hold storages and streams, streams hold bytes. The
// VBA project lies in one, whether the file keeps it as rows of a system table or as one
// compound file, and so does an OLE object's compound document.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct StorageNode {
    std::u16string name;
    bool stream = false;
    std::vector<uint8_t> bytes;  // a stream's bytes
    std::vector<StorageNode> children;

    // The child of that name; names compare as the format compares them, without regard to
    // the case of A-Z. Null when there is none.
    const StorageNode* Child(std::u16string_view childName) const;
};

// True when the two names are equal but for the case of A-Z.
bool SameStorageName(std::u16string_view a, std::u16string_view b);
