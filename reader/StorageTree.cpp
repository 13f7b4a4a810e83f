/*
 * Compares storage names ignoring only A-Z case, and finds a node's child by such a name with a
 * linear scan of its children.
 */
#include "reader/StorageTree.h"

namespace {

// Only a-z is folded, by subtracting 32, so accented and other non-ASCII letters must match
// exactly.
char16_t UpperAscii(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

}  // namespace

bool SameStorageName(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (UpperAscii(a[i]) != UpperAscii(b[i]))
            return false;
    return true;
}

const StorageNode* StorageNode::Child(std::u16string_view childName) const
{
    // When two children share a name, the first one in the list is returned.
    for (const StorageNode& child : children)
        if (SameStorageName(child.name, childName))
            return &child;
    return nullptr;
}
