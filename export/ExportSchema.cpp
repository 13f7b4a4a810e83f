// The schema of a save, collected from the frame core after a scan: the tree's tables and
// queries, the reader's table definitions and indexes, and the relationship rows.

#include "ExportSchema.h"

#include <algorithm>
#include <map>

#include "Ddl.h"
#include "FrameCore.h"
#include "QuerySql.h"

const char16_t* const kStatusColumnName = u"pagelens_status";

namespace {

char16_t FoldAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool SameName(const std::u16string& a, const std::u16string& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return FoldAscii(x) == FoldAscii(y); });
}

// The index's column list as the tree shows it: the names joined by " , ", with a blank
// after the last one. Column names have no blanks at either end.
std::vector<std::u16string> SplitIndexColumns(std::u16string list)
{
    while (!list.empty() && list.back() == u' ')
        list.pop_back();
    std::vector<std::u16string> names;
    const std::u16string separator = u" , ";
    size_t start = 0;
    while (start <= list.size() && !list.empty()) {
        const size_t at = list.find(separator, start);
        names.push_back(list.substr(start, at == std::u16string::npos ? std::u16string::npos : at - start));
        if (at == std::u16string::npos)
            break;
        start = at + separator.size();
    }
    return names;
}

// Positions of the named columns among the table's own columns; empty when one is missing.
std::vector<int> FindColumns(const std::vector<std::u16string>& sourceNames, const std::vector<std::u16string>& names)
{
    std::vector<int> positions;
    for (const std::u16string& name : names) {
        const auto found = std::find(sourceNames.begin(), sourceNames.end(), name);
        if (found == sourceNames.end())
            return {};
        positions.push_back(static_cast<int>(found - sourceNames.begin()));
    }
    return positions;
}

std::u16string QueryTypeWord(int32_t flag)
{
    switch (flag) {
    case 1:
    case 2: return u"SELECT";
    case 3: return u"INSERT";
    case 4: return u"UPDATE";
    case 5: return u"DELETE";
    case 9: return u"UNION";
    default: {
        const std::string digits = std::to_string(flag);
        return std::u16string(digits.begin(), digits.end());
    }
    }
}

std::vector<TreeItem> TaggedChildren(IFrameUi& ui, TreeItem root, uint8_t kind)
{
    std::vector<TreeItem> items;
    if (root == 0)
        return items;
    for (TreeItem item : ui.TreeGetChildren(root)) {
        const auto tag = ui.TreeGetTag(item);
        if (tag && tag->kind == kind)
            items.push_back(item);
    }
    return items;
}

// The longest start of `name` that takes at most `bytes` bytes of UTF-8 (PostgreSQL keeps 63
// bytes of a name and cuts the rest, which would make two long index names one).
std::u16string CutToUtf8Bytes(const std::u16string& name, size_t bytes)
{
    size_t used = 0;
    size_t i = 0;
    while (i < name.size()) {
        const char16_t c = name[i];
        const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < name.size();
        const size_t size = pair ? 4 : c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        if (used + size > bytes)
            break;
        used += size;
        i += pair ? 2 : 1;
    }
    return name.substr(0, i);
}

}  // namespace

std::u16string UniqueName(const std::u16string& name, std::vector<std::u16string>& taken)
{
    std::u16string candidate = name;
    for (int n = 2; std::any_of(taken.begin(), taken.end(), [&](const std::u16string& t) { return SameName(t, candidate); });
         ++n) {
        const std::string digits = std::to_string(n);
        candidate = name + u" (" + std::u16string(digits.begin(), digits.end()) + u")";
    }
    taken.push_back(candidate);
    return candidate;
}

ExportSchema CollectExportSchema(CFrameCore& core, const std::vector<std::u16string>& only)
{
    ExportSchema schema;
    if (!core.m_pReader)
        return schema;
    MdbParent& reader = *core.m_pReader;
    IFrameUi& ui = core.m_ui;

    // Tables, as the tree lists them from the top.
    std::vector<std::pair<std::u16string, int32_t>> items;
    for (TreeItem item : TaggedChildren(ui, core.m_tablesRoot, NodeTable))
        items.emplace_back(ui.TreeGetText(item), ui.TreeGetTag(item)->id);
    if (!only.empty()) {
        std::vector<std::pair<std::u16string, int32_t>> chosen;
        for (const std::u16string& name : only)
            for (const auto& item : items)
                if (item.first == name) {
                    chosen.push_back(item);
                    break;
                }
        items = std::move(chosen);
    }

    // The tables of queries and relationships keep their names; a table of the file that has
    // one of them is saved under another.
    std::vector<std::u16string> tableNames{kQueriesTableName, kRelationshipsTableName};
    std::vector<std::u16string> indexNames;
    std::vector<std::vector<std::u16string>> sourceColumns;  // the stored names, per table
    const bool status = core.m_options.showDeletedRecords == 1;
    for (const auto& [name, page] : items) {
        ExportTable table;
        table.name = UniqueName(name, tableNames);
        if (table.name != name)
            schema.notes.push_back(u"Table " + name + u" is saved as " + table.name + u" (two tables of one name).");
        table.page = page;
        std::vector<std::u16string> taken;
        std::vector<std::u16string> stored;
        if (page >= 0 && static_cast<uint64_t>(page) <= reader.m_nPageCount && reader.ParseTableDef(page)) {
            const int n = std::min<int>(reader.TdefColumnCount(), static_cast<int>(reader.Columns().size()));
            for (int i = 0; i < n && i < CFrameCore::kMaxRecordColumns; ++i) {
                const ColumnDef& def = reader.Columns()[static_cast<size_t>(i)];
                ExportColumn column;
                stored.push_back(reader.GetColumnName(i));
                column.name = UniqueName(stored.back(), taken);
                column.type = def.TypeCode();
                column.textLength = def.TextLength();
                column.precision = def.Precision();
                column.scale = def.Scale();
                table.columns.push_back(std::move(column));
            }
        }
        table.tableColumns = static_cast<int>(table.columns.size());
        if (status) {
            ExportColumn column;
            column.name = UniqueName(kStatusColumnName, taken);
            column.status = true;
            table.columns.push_back(std::move(column));
        }
        for (const IndexDef& index : reader.m_indexes) {
            if (index.tablePage != page || index.isForeignKey || page == 0)
                continue;
            ExportIndex out;
            out.columns = FindColumns(stored, SplitIndexColumns(index.columnList));
            if (out.columns.empty()) {
                schema.notes.push_back(u"Index " + index.name + u" of table " + table.name +
                                       u" is not saved: its columns are not among the table's.");
                continue;
            }
            // Index names are one namespace for the whole database; room is left for " (n)".
            out.name = UniqueName(CutToUtf8Bytes(table.name + u"_" + index.name, 56), indexNames);
            out.primary = index.isPrimary != 0;
            out.unique = index.isUnique != 0 || out.primary;
            table.indexes.push_back(std::move(out));
        }
        // One primary key a table.
        bool primarySeen = false;
        for (ExportIndex& index : table.indexes) {
            if (index.primary && primarySeen)
                index.primary = false;
            primarySeen = primarySeen || index.primary;
        }
        sourceColumns.push_back(std::move(stored));
        schema.tables.push_back(std::move(table));
    }

    // Relationships: rows of one name are the column pairs of one relationship.
    std::map<std::u16string, size_t> byName;
    for (const RelationshipRow& row : core.m_relationshipRows) {
        auto [it, added] = byName.try_emplace(row.name, schema.relationships.size());
        if (added)
            schema.relationships.push_back(ExportRelationship{row.name, row.table, {}, row.referencedTable, {}});
        ExportRelationship& rel = schema.relationships[it->second];
        rel.fromColumns.push_back(row.column);
        rel.toColumns.push_back(row.referencedColumn);
    }
    auto findTable = [&](const std::u16string& name) -> int {
        for (size_t t = 0; t < schema.tables.size(); ++t)
            if (schema.tables[t].name == name)
                return static_cast<int>(t);
        return -1;
    };
    for (const ExportRelationship& rel : schema.relationships) {
        const int from = findTable(rel.fromTable);
        const int to = findTable(rel.toTable);
        if (from < 0 || to < 0)
            continue;  // a table that is not saved
        ExportForeignKey key;
        key.name = rel.name;
        key.columns = FindColumns(sourceColumns[static_cast<size_t>(from)], rel.fromColumns);
        key.referencedTable = static_cast<size_t>(to);
        key.referencedColumns = FindColumns(sourceColumns[static_cast<size_t>(to)], rel.toColumns);
        if (key.columns.empty() || key.referencedColumns.empty()) {
            schema.notes.push_back(u"Relationship " + rel.name + u" is not a foreign key: its columns are not saved.");
            continue;
        }
        schema.tables[static_cast<size_t>(from)].foreignKeys.push_back(std::move(key));
    }

    // Queries, as the tree lists them.
    for (TreeItem item : TaggedChildren(ui, core.m_queriesRoot, NodeQuery)) {
        const TreeNodeData tag = *ui.TreeGetTag(item);
        const auto rows = core.m_queryMap.find(tag.id);
        ExportQuery query;
        query.name = tag.text;
        if (rows != core.m_queryMap.end()) {
            const QueryAttributeLists lists = GroupQueryRows(rows->second, tag.id);
            int32_t flag = 0;
            if (const auto types = lists.find(QUERY_ATTR_TYPE); types != lists.end())
                for (const QueryRow& row : types->second)
                    flag = row.flag;
            query.type = QueryTypeWord(flag);
            query.select = query.type == u"SELECT";
            query.sql = BuildQueryText(lists);
        }
        schema.queries.push_back(std::move(query));
    }
    return schema;
}
