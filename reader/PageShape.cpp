// Page kinds, as their first four bytes show them:
//
//   byte 0   page type: 1 data, 2 table definition, 3 and 4 index, 8 and 9 (Jet 4 only)
//            long-value and usage pages
//   byte 1   1 on every page the database wrote
//   bytes 2-3  free space in the page (u16), at most the page size; a Jet 3 table-definition
//            page holds the letters "VC" there

#include "reader/PageShape.h"

#include "reader/ByteOrder.h"
#include "reader/JetFormat.h"

namespace {

bool AllZero(const uint8_t* page, uint32_t pageSize)
{
    for (uint32_t i = 0; i < pageSize; ++i)
        if (page[i] != 0)
            return false;
    return true;
}

bool KnownType(PageType type, int generation)
{
    switch (type) {
    case PageType::Data:
    case PageType::TableDefinition:
    case PageType::IndexNode:
    case PageType::IndexLeaf:
        return true;
    case PageType::Jet4Kind8:
    case PageType::Jet4Kind9:
        return generation != 3;
    default:
        return false;
    }
}

bool MarkedPage(const uint8_t* page, uint32_t pageSize, int generation)
{
    if (page[1] != 1 || !KnownType(PageTypeOf(page), generation))
        return false;
    if (generation == 3 && PageTypeOf(page) == PageType::TableDefinition)
        return page[2] == 'V' && page[3] == 'C';
    return ReadU16(page + 2) <= pageSize;
}

}  // namespace

bool HasPageShape(const uint8_t* page, uint32_t pageSize, int generation)
{
    if (page[0] == 0)
        return AllZero(page, pageSize);
    return MarkedPage(page, pageSize, generation);
}

bool HasDatabasePageShape(const uint8_t* page, uint32_t pageSize, int generation)
{
    const PageType type = PageTypeOf(page);
    return (type == PageType::Data || type == PageType::TableDefinition) && MarkedPage(page, pageSize, generation);
}
