// The system catalogs' columns: finding them by name, and the fixed layouts installed when a
// catalog's own definition cannot be read (the object catalog's) or does not give the
// columns that the query reader expects (the Jet 4 query catalog's).

#include "reader/CatalogColumns.h"

#include <iterator>

#include "reader/Mdb3_Info.h"
#include "reader/Mdb_Info.h"

int MdbParent::FindNamedColumn(int32_t page, const std::u16string& name)
{
    if (!ParseTableDef(page))
        return -1;
    const int count = TdefColumnCount();
    for (int i = 0; i < count; ++i)
        if (GetColumnName(i) == name)
            return i;
    return -1;
}

int MdbParent::FindNameColumn(int32_t page) { return FindNamedColumn(page, u"Name"); }
int MdbParent::FindIdColumn(int32_t page) { return FindNamedColumn(page, u"Id"); }
int MdbParent::FindFlagsColumn(int32_t page) { return FindNamedColumn(page, u"Flags"); }
int MdbParent::FindTypeColumn(int32_t page) { return FindNamedColumn(page, u"Type"); }
int MdbParent::FindColumn(int32_t page, const std::u16string& name) { return FindNamedColumn(page, name); }

namespace {

// One column of a fixed catalog layout.
struct LayoutColumn {
    const char16_t* name;
    uint8_t type;
    uint16_t number;
    uint16_t varIndex;
    uint8_t flags;  // 13h fixed-length, 12h/32h variable-length
    uint16_t fixedOffset;
    uint16_t length;
    uint16_t nameLength;  // the stored name length that the column reports
};

constexpr LayoutColumn kCatalog4[] = {
    {u"Id", COL_LONG, 0, 0, 0x13, 0, 4, 2},
    {u"ParentId", COL_LONG, 1, 0, 0x13, 4, 4, 8},
    {u"Name", COL_TEXT, 2, 0, 0x12, 0xADF0, 255, 4},
    {u"Type", COL_INTEGER, 3, 1, 0x13, 8, 2, 4},
};

constexpr LayoutColumn kCatalog3[] = {
    {u"Id", COL_LONG, 0, 0, 0x13, 0, 4, 2},
    {u"ParentId", COL_LONG, 1, 0, 0x13, 4, 4, 8},
    {u"Name", COL_TEXT, 2, 0, 0x12, 0xADF0, 255, 4},
    {u"Type", COL_INTEGER, 3, 1, 0x13, 8, 2, 4},
    {u"DateCreate", COL_DATETIME, 4, 1, 0x13, 10, 8, 10},
    {u"DateUpdate", COL_DATETIME, 5, 1, 0x13, 18, 8, 10},
    {u"Owner", COL_BINARY, 6, 1, 0x32, 0xADF0, 255, 5},
    {u"Flags", COL_LONG, 7, 2, 0x13, 26, 4, 5},
};

// The Jet 4 query catalog (MSysQueries), in the order of its sort keys; name lengths in bytes,
// as Jet 4 stores them.
constexpr LayoutColumn kQueryCatalog4[] = {
    {u"Attribute", COL_BYTE, 1, 0, 0x13, 4, 1, 18},
    {u"Expression", COL_MEMO, 5, 3, 0x12, 1024, 0, 20},
    {u"Flag", COL_INTEGER, 6, 4, 0x13, 5, 2, 8},
    {u"LvExtra", COL_LONG, 7, 4, 0x13, 7, 4, 14},
    {u"Name1", COL_TEXT, 3, 1, 0x12, 0xFE00, 510, 10},
    {u"Name2", COL_TEXT, 4, 2, 0x12, 0xFE00, 510, 10},
    {u"ObjectId", COL_LONG, 0, 0, 0x13, 0, 4, 16},
    {u"Order", COL_BINARY, 2, 0, 0x12, 0xFE00, 510, 10},
};

constexpr bool SameName(const char16_t* a, const char16_t* b)
{
    while (*a != 0 && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// The positions that the catalog code reads are those of the layouts.
static_assert(SameName(kCatalog3[kObjectCatalogLayout3.id].name, u"Id"));
static_assert(SameName(kCatalog3[kObjectCatalogLayout3.name].name, u"Name"));
static_assert(SameName(kCatalog3[kObjectCatalogLayout3.type].name, u"Type"));
static_assert(SameName(kCatalog3[kObjectCatalogLayout3.flags].name, u"Flags"));
static_assert(std::size(kQueryCatalog4) == kQueryCatalogColumnCount4);
static_assert(SameName(kQueryCatalog4[kQueryCatalogColumns4.objectId].name, u"ObjectId"));
static_assert(SameName(kQueryCatalog4[kQueryCatalogColumns4.attribute].name, u"Attribute"));
static_assert(SameName(kQueryCatalog4[kQueryCatalogColumns4.order].name, u"Order"));
static_assert(SameName(kQueryCatalog4[kQueryCatalogColumns4.name1].name, u"Name1"));
static_assert(SameName(kQueryCatalog4[kQueryCatalogColumns4.name2].name, u"Name2"));
static_assert(SameName(kQueryCatalog4[kQueryCatalogColumns4.expression].name, u"Expression"));
static_assert(SameName(kQueryCatalog4[kQueryCatalogColumns4.flag].name, u"Flag"));
static_assert(SameName(kQueryCatalog4[kQueryCatalogColumns4.lvExtra].name, u"LvExtra"));

// Builds the column list of a layout with the entry offsets of the generation.
template <size_t N>
void InstallLayout(std::vector<ColumnDef>& columns, const LayoutColumn (&layout)[N], bool jet3)
{
    const ColumnEntryLayout& at = JetFormatOf(jet3 ? 3 : 4).column;
    columns.clear();
    for (const LayoutColumn& c : layout) {
        ColumnDef column;
        column.jet3 = jet3;
        column.entry[0] = c.type;
        WriteU16(&column.entry[at.number], c.number);
        WriteU16(&column.entry[at.varIndex], c.varIndex);
        column.entry[at.flags] = c.flags;
        WriteU16(&column.entry[at.fixedOffset], c.fixedOffset);
        WriteU16(&column.entry[at.length], c.length);
        column.name = c.name;
        column.nameLength = c.nameLength;
        columns.push_back(std::move(column));
    }
}

}  // namespace

bool Mdb_Info::LoadCatalogLayout()
{
    InstallLayout(m_columns4, kCatalog4, false);
    SetTdefColumnCount(static_cast<uint16_t>(m_columns4.size()));
    return true;
}

bool Mdb3_Info::LoadCatalogLayout()
{
    InstallLayout(m_columns3, kCatalog3, true);
    SetTdefColumnCount(static_cast<uint16_t>(m_columns3.size()));
    return true;
}

bool MdbParent::LoadQueryCatalogLayout()
{
    if (m_nGeneration == 3)
        return false;
    SetTdefColumnCount(static_cast<uint16_t>(std::size(kQueryCatalog4)));
    InstallLayout(m_columns4, kQueryCatalog4, false);
    return true;
}
