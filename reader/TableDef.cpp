// Table definitions: the chain of definition pages, columns, names and indexes.

#include "Mdb3_Info.h"
#include "Mdb_Info.h"

std::u16string MdbParent::GetColumnName(int index)
{
    const auto& columns = Columns();
    if (index < 0 || static_cast<size_t>(index) >= columns.size())
        return {};
    return columns[static_cast<size_t>(index)].name;
}

std::u16string MdbParent::CleanName(const std::u16string& name)
{
    std::u16string out;
    out.reserve(name.size());
    for (char16_t c : name) {
        if ((c >= 1 && c <= 31) || c == u'.' || c == u'!' || c == u'[' || c == u']' || c == u'`')
            continue;
        out.push_back(c);
    }
    return out;
}

// TODO(table definitions): the parser.
void MdbParent::SortColumns() {}
bool Mdb_Info::ParseTableDef(int32_t) { return false; }
bool Mdb3_Info::ParseTableDef(int32_t) { return false; }
bool Mdb_Info::LoadCatalogLayout() { return true; }
bool Mdb3_Info::LoadCatalogLayout() { return true; }
