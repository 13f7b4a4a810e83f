// The schema of a save, taken from the result of a scan: its tables with their columns and
// indexes, its relationships and its queries.

#include "export/ExportSchema.h"

#include <algorithm>
#include <map>

#include "catalog/TableListRules.h"
#include "export/Ddl.h"
#include "catalog/QuerySql.h"
#include "reader/TextUtil.h"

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
    default: return DecimalText(flag);
    }
}

// The longest start of `name` that takes at most `bytes` bytes of UTF-8 (PostgreSQL keeps 63
// bytes of a name and cuts the rest, which would make two long index names one).
std::u16string CutToUtf8Bytes(const std::u16string& name, size_t bytes)
{
    return name.substr(0, Utf8FittingUnits(name, bytes));
}

// "NAME (deleted rows)". A long name is cut first, so that the whole stays apart from the
// table's own name within PostgreSQL's 63 bytes, with room for " (n)".
std::u16string DeletedRowsBaseName(const std::u16string& table)
{
    static const std::u16string kSuffix = u" (deleted rows)";
    if (Utf8FittingUnits(table + kSuffix, 63) == table.size() + kSuffix.size())
        return table + kSuffix;
    return CutToUtf8Bytes(table, 56 - kSuffix.size()) + kSuffix;
}

bool Chosen(const std::optional<std::vector<std::u16string>>& chosen, const std::u16string& name)
{
    return !chosen || std::find(chosen->begin(), chosen->end(), name) != chosen->end();
}

}  // namespace

std::u16string UniqueName(const std::u16string& name, std::vector<std::u16string>& taken)
{
    std::u16string candidate = name;
    for (int n = 2; std::any_of(taken.begin(), taken.end(), [&](const std::u16string& t) { return SameName(t, candidate); });
         ++n) {
        candidate = name + u" (" + DecimalText(n) + u")";
    }
    taken.push_back(candidate);
    return candidate;
}

ExportSchema CollectExportSchema(const CScanResult& result, bool deletedRows, const ScanSelection& selection)
{
    ExportSchema schema;

    // Tables, as the table list shows them from the top; a choice by name may name a table
    // that the list leaves out (an internal one).
    std::vector<const ScannedTable*> items;
    for (const ScannedTable& table : result.tables)
        if (selection.tables || IsListedTable(table))
            items.push_back(&table);
    if (selection.tables) {
        std::vector<const ScannedTable*> chosen;
        for (const std::u16string& name : *selection.tables)
            for (const ScannedTable* table : items)
                if (table->listedName == name) {
                    chosen.push_back(table);
                    break;
                }
        items = std::move(chosen);
    }

    // The tables of queries and relationships keep their names; a table of the file that has
    // one of them is saved under another.
    std::vector<std::u16string> tableNames{kQueriesTableName, kRelationshipsTableName};
    std::vector<std::u16string> indexNames;
    std::vector<std::vector<std::u16string>> sourceColumns;  // the stored names, per table
    for (const ScannedTable* source : items) {
        const std::u16string& name = source->listedName;
        ExportTable table;
        table.name = UniqueName(name, tableNames);
        if (table.name != name)
            schema.notes.push_back(u"Table " + name + u" is saved as " + table.name + u" (two tables of one name).");
        table.page = source->page;
        std::vector<std::u16string> taken;
        std::vector<std::u16string> stored;
        for (const ScannedColumn& scanned : source->columns) {
            ExportColumn column;
            stored.push_back(scanned.name);
            column.name = UniqueName(scanned.name, taken);
            column.type = scanned.type;
            column.textLength = scanned.textLength;
            column.precision = scanned.precision;
            column.scale = scanned.scale;
            table.columns.push_back(std::move(column));
        }
        for (const ScannedIndex& index : source->indexes) {
            if (index.foreignKey)
                continue;
            ExportIndex out;
            out.columns = FindColumns(stored, index.columns);
            if (out.columns.empty()) {
                schema.notes.push_back(u"Index " + index.name + u" of table " + table.name +
                                       u" is not saved: its columns are not among the table's.");
                continue;
            }
            // Index names are one namespace for the whole database; room is left for " (n)".
            out.name = UniqueName(CutToUtf8Bytes(table.name + u"_" + index.name, 56), indexNames);
            out.primary = index.primary;
            out.unique = index.unique || out.primary;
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
    // The tables of deleted rows are named after every table of the file has its name, so
    // that a table of the file called "X (deleted rows)" keeps it.
    if (deletedRows)
        for (ExportTable& table : schema.tables)
            table.deletedRowsName = UniqueName(DeletedRowsBaseName(table.name), tableNames);

    // Relationships: rows of one name are the column pairs of one relationship, taken in the
    // order the catalog holds them.
    std::map<std::u16string, size_t> byName;
    for (auto row = result.relationships.rbegin(); row != result.relationships.rend(); ++row) {
        if (!Chosen(selection.relationships, row->name))
            continue;
        auto [it, added] = byName.try_emplace(row->name, schema.relationships.size());
        if (added)
            schema.relationships.push_back(ExportRelationship{row->name, row->table, {}, row->referencedTable, {}});
        ExportRelationship& rel = schema.relationships[it->second];
        rel.fromColumns.push_back(row->column);
        rel.toColumns.push_back(row->referencedColumn);
    }
    auto findTable = [&](const std::u16string& name) -> int {
        for (size_t t = 0; t < schema.tables.size(); ++t)
            if (schema.tables[t].name == name)
                return static_cast<int>(t);
        return -1;
    };
    // A relationship chosen by itself goes only with its tables: one that refers to a table of
    // the result that the choice leaves out is left out as well.
    if (selection.relationships && selection.tables) {
        auto leftOut = [&](const std::u16string& name) {
            const bool inResult = std::any_of(result.tables.begin(), result.tables.end(),
                                              [&](const ScannedTable& t) { return t.listedName == name; });
            return inResult && !Chosen(selection.tables, name);
        };
        std::vector<ExportRelationship> kept;
        for (ExportRelationship& rel : schema.relationships) {
            const bool fromOut = leftOut(rel.fromTable);
            if (fromOut || leftOut(rel.toTable)) {
                schema.notes.push_back(u"Relationship " + rel.name + u" is not saved: its table " +
                                       (fromOut ? rel.fromTable : rel.toTable) + u" is not saved.");
                continue;
            }
            kept.push_back(std::move(rel));
        }
        schema.relationships = std::move(kept);
    }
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

    // Queries, as the query list shows them.
    for (const ScannedQuery& scanned : result.queries) {
        if (!Chosen(selection.queries, scanned.listedName))
            continue;
        ExportQuery query;
        query.name = scanned.listedName;
        if (const auto rows = result.queryDefinitions.find(scanned.id); rows != result.queryDefinitions.end()) {
            query.type = QueryTypeWord(scanned.type);
            query.select = query.type == u"SELECT";
            query.sql = BuildQueryText(GroupQueryRows(rows->second, scanned.id));
        }
        schema.queries.push_back(std::move(query));
    }
    return schema;
}

ExportTable DeletedRowsTable(const ExportTable& table)
{
    ExportTable out;
    out.name = table.deletedRowsName;
    out.page = table.page;
    out.columns = table.columns;
    std::vector<std::u16string> taken;
    for (const ExportColumn& column : out.columns)
        taken.push_back(column.name);
    ExportColumn status;
    status.name = UniqueName(kStatusColumnName, taken);
    status.status = true;
    out.columns.push_back(std::move(status));
    return out;
}

bool IsDeletedRow(const ExportTable& table, const std::vector<DataValue>& values)
{
    return !table.deletedRowsName.empty() && values.size() > table.columns.size() &&
           values[table.columns.size()].kind != DataKind::Null;
}
