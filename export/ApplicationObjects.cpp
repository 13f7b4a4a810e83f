/*
 * Adds to an export schema up to two tables that describe the application objects of a scan and
 * the VBA modules of a project, and builds their rows. Each table is appended to the end of
 * schema.tables under a name made unique against the tables already there, so right after AddTable
 * its position is size() - 1. That position is the key of its rows in the returned map. A table is
 * added only when there is something to put in it.
 */
#include "export/ApplicationObjects.h"

#include "catalog/ObjectTexts.h"
#include "reader/TextUtil.h"

namespace {

// The text is stored as given, even when empty.
DataValue TextValue(const std::u16string& text)
{
    DataValue value;
    value.kind = DataKind::Text;
    value.text = text;
    return value;
}

// An empty text leaves a default-constructed value, so an unknown date is never marked DateTime.
DataValue DateValue(const std::u16string& text)
{
    DataValue value;
    if (!text.empty()) {
        value.kind = DataKind::DateTime;
        value.text = text;
    }
    return value;
}

// textLength is given for the text columns only; the others keep 0.
ExportColumn Column(const char16_t* name, uint8_t type, uint16_t textLength = 0)
{
    ExportColumn column;
    column.name = name;
    column.type = type;
    column.textLength = textLength;
    return column;
}

// The names of all tables already in the schema are collected first, so the new name is unique
// against each of them.
void AddTable(ExportSchema& schema, const char16_t* name, std::vector<ExportColumn> columns)
{
    ExportTable table;
    std::vector<std::u16string> taken;
    for (const ExportTable& other : schema.tables)
        taken.push_back(other.name);
    // A user table of the same name keeps it; this one takes " (2)".
    table.name = UniqueName(name, taken);
    table.page = -1;
    table.columns = std::move(columns);
    schema.tables.push_back(std::move(table));
}

}  // namespace

ApplicationRows AddApplicationTables(ExportSchema& schema, const CScanResult& result, const VbaProject& project)
{
    ApplicationRows rows;
    if (!result.objects.empty()) {
        AddTable(schema, u"pagelens_objects",
                 {Column(u"kind", COL_TEXT, 10), Column(u"name", COL_TEXT, 255), Column(u"created", COL_DATETIME),
                  Column(u"modified", COL_DATETIME)});
        // The table just appended is the last one, so its rows are stored under size() - 1.
        auto& table = rows[schema.tables.size() - 1];
        for (const ScannedObject& object : result.objects)
            table.push_back({TextValue(Utf8ToU16(ObjectKindWord(object.kind))), TextValue(object.listedName),
                             DateValue(object.created), DateValue(object.modified)});
    }
    if (!project.modules.empty()) {
        AddTable(schema, u"pagelens_modules",
                 {Column(u"name", COL_TEXT, 255), Column(u"kind", COL_TEXT, 10), Column(u"source", COL_MEMO)});
        auto& table = rows[schema.tables.size() - 1];
        for (const VbaModule& module : project.modules) {
            DataValue source;
            // A module whose source is not stored keeps a default DataValue in the source column.
            // The false argument gives the LF line ends that the header describes.
            if (module.sourceStored)
                source = TextValue(Utf8ToU16(SourceWithLineEnds(module.source, false)));
            table.push_back({TextValue(Utf8ToU16(module.name)), TextValue(Utf8ToU16(VbaModuleKindName(module.kind))),
                             std::move(source)});
        }
    }
    return rows;
}
