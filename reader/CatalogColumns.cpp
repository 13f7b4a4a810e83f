// The object catalog's columns: finding them by name, and the fixed layouts installed when
// the catalog's own definition cannot be read.

#include "Mdb3_Info.h"
#include "Mdb_Info.h"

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
};

constexpr LayoutColumn kCatalog4[] = {
    {u"Id", COL_LONG, 0, 0, 0x13, 0, 4},
    {u"ParentId", COL_LONG, 1, 0, 0x13, 4, 4},
    {u"Name", COL_TEXT, 2, 0, 0x12, 0xADF0, 255},
    {u"Type", COL_INTEGER, 3, 1, 0x13, 8, 2},
};

constexpr LayoutColumn kCatalog3[] = {
    {u"Id", COL_LONG, 0, 0, 0x13, 0, 4},
    {u"ParentId", COL_LONG, 1, 0, 0x13, 4, 4},
    {u"Name", COL_TEXT, 2, 0, 0x12, 0xADF0, 255},
    {u"Type", COL_INTEGER, 3, 1, 0x13, 8, 2},
    {u"DateCreate", COL_DATETIME, 4, 1, 0x13, 10, 8},
    {u"DateUpdate", COL_DATETIME, 5, 1, 0x13, 18, 8},
    {u"Owner", COL_BINARY, 6, 1, 0x32, 0xADF0, 255},
    {u"Flags", COL_LONG, 7, 2, 0x13, 26, 4},
};

// Builds the column list of a layout with the entry offsets of the generation.
template <size_t N>
void InstallLayout(std::vector<ColumnDef>& columns, const LayoutColumn (&layout)[N], bool jet3)
{
    // Entry offsets: column number, variable index, flags, fixed offset, length.
    const size_t number = jet3 ? 1 : 5;
    const size_t varIndex = jet3 ? 3 : 7;
    const size_t flags = jet3 ? 13 : 15;
    const size_t fixedOffset = jet3 ? 14 : 21;
    const size_t length = jet3 ? 16 : 23;
    columns.clear();
    for (const LayoutColumn& c : layout) {
        ColumnDef column;
        column.jet3 = jet3;
        column.entry[0] = c.type;
        WriteU16(&column.entry[number], c.number);
        WriteU16(&column.entry[varIndex], c.varIndex);
        column.entry[flags] = c.flags;
        WriteU16(&column.entry[fixedOffset], c.fixedOffset);
        WriteU16(&column.entry[length], c.length);
        column.name = c.name;
        column.nameLength = static_cast<uint16_t>(column.name.size());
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
