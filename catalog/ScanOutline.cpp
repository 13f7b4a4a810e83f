/*
 * Turns a scan result into text. RelationshipLine and IndexItemTexts give the single item texts.
 * ScanOutline writes the whole tree top down through Line: relationships, queries, tables with
 * their indexes, then forms, reports, macros and modules. "Tables" is always written; each other
 * group heading appears only when it has items.
 */
#include "catalog/ScanOutline.h"

#include "catalog/ListingText.h"
#include "catalog/ObjectTexts.h"
#include "catalog/TableListRules.h"

std::u16string RelationshipLine(const ScannedRelationship& rel)
{
    // For name R, tables A->B and columns x->y this gives "RELATION : R ||TABLES : A->B ||FIELDS :
    // x->y".
    return u"RELATION : " + rel.name + u" ||" + u"TABLES : " + rel.table + u"->" + rel.referencedTable + u" ||" +
           u"FIELDS : " + rel.column + u"->" + rel.referencedColumn;
}

std::array<std::u16string, 3> IndexItemTexts(const ScannedIndex& index)
{
    return {u"Column Names : " + IndexColumnsText(index.columns),
            index.primary ? u"IsPrimary : TRUE" : u"IsPrimary : FALSE",
            index.unique ? u"IsUnique : TRUE" : u"IsUnique : FALSE"};
}

namespace {

void Line(std::u16string& out, int depth, const std::u16string& text)
{
    // Two blanks per level: depth 3 puts six blanks before the text.
    out.append(static_cast<size_t>(depth) * 2, u' ');
    out += text;
    out += u'\n';
}

}  // namespace

std::u16string ScanOutline(const CScanResult& result)
{
    std::u16string out;
    if (!result.relationships.empty()) {
        Line(out, 0, u"RELATIONSHIPS");
        for (const ScannedRelationship& rel : result.relationships)
            Line(out, 1, RelationshipLine(rel));
    }
    if (!result.queries.empty()) {
        Line(out, 0, u"QUERIES");
        for (const ScannedQuery& query : result.queries)
            Line(out, 1, query.listedName);
    }
    Line(out, 0, u"Tables");
    for (const ScannedTable& table : result.tables) {
        if (!IsListedTable(table))
            continue;
        Line(out, 1, table.listedName);
        if (table.indexes.empty())
            continue;
        Line(out, 2, u"INDEXES");
        // The tree shows the indexes, and the items of each, last first.
        for (auto index = table.indexes.rbegin(); index != table.indexes.rend(); ++index) {
            // The INDEXES line is already written, so a table whose indexes are all foreign keys
            // still shows INDEXES with nothing under it.
            if (index->foreignKey)
                continue;
            Line(out, 3, index->name);
            const auto texts = IndexItemTexts(*index);
            // Going backwards writes IsUnique first, then IsPrimary, then Column Names.
            for (auto text = texts.rbegin(); text != texts.rend(); ++text)
                Line(out, 4, *text);
        }
    }
    // The forms, reports, macros and modules, each kind under its group.
    for (const ObjectKind kind : {ObjectKind::Form, ObjectKind::Report, ObjectKind::Macro, ObjectKind::Module}) {
        bool group = false;
        for (const ScannedObject& object : result.objects) {
            if (object.kind != kind)
                continue;
            // The heading comes with the first object of this kind, so a kind with no objects gets
            // none.
            if (!group)
                Line(out, 0, ObjectGroupText(kind));
            group = true;
            Line(out, 1, object.listedName);
        }
    }
    return out;
}
