// Complex columns: the id in the column entry and the kind told from the flat table.

#include "reader/ComplexColumn.h"

#include <algorithm>

#include "reader/JetFormat.h"

namespace {

bool Has(const std::vector<FlatColumn>& columns, std::u16string_view name)
{
    return std::any_of(columns.begin(), columns.end(), [&](const FlatColumn& c) { return c.name == name; });
}

}  // namespace

uint32_t ComplexColumnId(const ColumnDef& column)
{
    if (column.jet3 || column.TypeCode() != COL_ATTACHMENT)
        return 0;
    // The id is the u32 stored where other Jet 4 columns keep their precision.
    return ReadU32(&column.entry[kJet4Format.column.precision]);
}

bool IsFlatKeyColumn(const std::u16string& name, const std::u16string& columnName)
{
    // For the column "Tags", only "_Tags" matches: one character longer, with a leading
    // underscore.
    return name.size() == columnName.size() + 1 && name[0] == u'_' && name.compare(1, std::u16string::npos, columnName) == 0;
}

bool IsFlatCounterColumn(const std::u16string& name, const std::u16string& columnName)
{
    const std::u16string tail = u"_" + columnName;
    // A name must be longer than "_Tags" and end with it, as "T1_Tags" does; "_Tags" itself is the
    // key, not the counter.
    return name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}

ComplexKind ComplexKindOf(const std::vector<FlatColumn>& columns, const std::u16string& columnName)
{
    // The three attachment columns decide the kind before any others are counted.
    if (Has(columns, u"FileData") && Has(columns, u"FileName") && Has(columns, u"FileType"))
        return ComplexKind::Attachment;
    std::vector<FlatColumn> values;
    for (const FlatColumn& column : columns)
        if (!IsFlatKeyColumn(column.name, columnName) && !IsFlatCounterColumn(column.name, columnName))
            values.push_back(column);
    // After the key and counter columns are dropped, one column left means multi-value, and a memo
    // with a date in either order means version history.
    if (values.size() == 1)
        return ComplexKind::MultiValue;
    if (values.size() == 2) {
        const bool memoFirst = values[0].type == COL_MEMO && values[1].type == COL_DATETIME;
        const bool dateFirst = values[0].type == COL_DATETIME && values[1].type == COL_MEMO;
        if (memoFirst || dateFirst)
            return ComplexKind::VersionHistory;
    }
    return ComplexKind::Unknown;
}

const char* ComplexKindName(ComplexKind kind)
{
    switch (kind) {
    case ComplexKind::Attachment: return "attachment";
    case ComplexKind::MultiValue: return "multi-value";
    case ComplexKind::VersionHistory: return "version history";
    // Unknown, and any value outside the enum, falls through to "unknown".
    case ComplexKind::Unknown: break;
    }
    return "unknown";
}
