#pragma once
// The system catalogs: the tables on fixed pages that name the file's objects, hold the
// definitions of its queries and its relationships, and the places of their columns where
// the reader installs a fixed layout (CatalogColumns.cpp).

#include <cstddef>
#include <cstdint>

// The object catalog (MSysObjects): one row per table, query and other object.
constexpr int32_t kObjectCatalogPage = 2;
// The query catalog (MSysQueries), where the object catalog names no page of its own.
constexpr int32_t kQueryCatalogPage = 4;
// The relationship catalog (MSysRelationships): one row per column pair of a relationship.
constexpr int32_t kRelationshipCatalogPage = 5;

// Object types and flags in the object catalog: a saved query, and the flags of a query
// that Access keeps hidden.
constexpr int32_t kQueryObjectType = 5;
constexpr int32_t kHiddenQueryFlags = 3;

// Positions in the column list of the Jet 3 object catalog's fixed layout, which
// Mdb3_Info::LoadCatalogLayout installs when the catalog's own definition cannot be read.
struct ObjectCatalogColumns {
    int id;
    int name;
    int type;
    int flags;
};
inline constexpr ObjectCatalogColumns kObjectCatalogLayout3{0, 2, 3, 7};

// Positions of the query catalog's fields in the reader's column list: in Jet 4 those of the
// fixed layout (MdbParent::LoadQueryCatalogLayout), which the catalog's own definition
// gives too (its columns sorted by their sort key); in Jet 3 those of the definition, sorted
// by column number. -1 for a field that the generation does not have.
struct QueryCatalogColumns {
    int objectId;
    int attribute;
    int order;
    int name1;
    int name2;
    int expression;
    int flag;
    int lvExtra;
};
inline constexpr QueryCatalogColumns kQueryCatalogColumns3{0, 1, 2, 3, 4, 5, 6, -1};
inline constexpr QueryCatalogColumns kQueryCatalogColumns4{6, 0, 7, 4, 5, 1, 2, 3};
// The number of columns of the Jet 4 query catalog.
constexpr size_t kQueryCatalogColumnCount4 = 8;
