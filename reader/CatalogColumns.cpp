// Finding the object catalog's columns by name.

#include "MdbParent.h"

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
