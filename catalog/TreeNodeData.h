#pragma once
// The tag attached to tree items that can be clicked with effect.

#include <cstdint>
#include <string>

enum : uint8_t {
    NodeQuery = 1,
    NodeRelationship = 2,
    NodeGroup = 3,
    NodeTable = 4,
    NodeObject = 5,  // a form, report, macro or module
};

struct TreeNodeData {
    uint8_t kind = 0;
    int32_t id = 0;     // NodeTable: table-definition page; NodeQuery: key in the query map
    int32_t extra = 0;  // NodeRelationship: the relationship's option bits; NodeObject: its ObjectKind
    std::u16string text;  // NodeQuery: the query name; NodeObject: the object's catalog name
};

// Handle of a tree item; TREE_ROOT stands for the invisible parent of the top level.
using TreeItem = uint64_t;
constexpr TreeItem TREE_ROOT = 0;
