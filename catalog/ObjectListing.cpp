// The application objects of the object catalog: rows of type -32768 (form), -32764 (report),
// -32766 (macro) and -32761 (module), with their creation and update dates. Deleted rows
// follow the live ones as deleted tables do; Access's temporary objects ("~" names) show
// only with the system tables. The walk also notes the tables that hold the VBA project.

#include <set>

#include "catalog/FrameCore.h"
#include "catalog/ListingText.h"
#include "catalog/TableListRules.h"
#include "reader/CatalogColumns.h"
#include "reader/DataValue.h"

namespace {

// The catalog's Type values of the four application object kinds; KindOfType maps each to its
// ObjectKind.
constexpr int32_t kFormType = -32768;
constexpr int32_t kReportType = -32764;
constexpr int32_t kMacroType = -32766;
constexpr int32_t kModuleType = -32761;
// Rows of this type are never listed; they are read only for the ids of the tables that hold the
// VBA project.
constexpr int32_t kTableType = 1;

// Sets kind and returns true only for the four application types; any other type returns false and
// leaves kind unchanged.
bool KindOfType(int32_t type, ObjectKind& kind)
{
    switch (type) {
    case kFormType:
        kind = ObjectKind::Form;
        return true;
    case kReportType:
        kind = ObjectKind::Report;
        return true;
    case kMacroType:
        kind = ObjectKind::Macro;
        return true;
    case kModuleType:
        kind = ObjectKind::Module;
        return true;
    default:
        return false;
    }
}

// Rows are kept until the whole catalog is read, so that deleted rows can be tested against every
// live row whatever their order.
struct ObjectRow {
    ScannedObject object;
    bool live = true;
};

}  // namespace

void CFrameCore::ListObjects()
{
    m_result.objects.clear();
    // Reset first, so a catalog without one of these tables leaves its id at 0 rather than the
    // value from an earlier file.
    m_nAccessStoragePage = m_nAccessObjectsPage = m_nModules97Page = m_nComplexColumnsPage = 0;
    if (!m_pReader)
        return;
    MdbParent& reader = *m_pReader;

    int nameColumn = -1;
    int idColumn = -1;
    int typeColumn = -1;
    int createdColumn = -1;
    int updatedColumn = -1;
    std::vector<ObjectRow> rows;
    // The first callback finds the columns and returns false to give up; the second reads one row
    // slot at a time.
    WalkCatalogRows(
        kObjectCatalogPage, 1, true,
        [&] {
            nameColumn = reader.FindNameColumn(kObjectCatalogPage);
            idColumn = reader.FindIdColumn(kObjectCatalogPage);
            typeColumn = reader.FindTypeColumn(kObjectCatalogPage);
            createdColumn = reader.FindColumn(kObjectCatalogPage, u"DateCreate");
            updatedColumn = reader.FindColumn(kObjectCatalogPage, u"DateUpdate");
            // Only name, id and type are required; a missing date column stays -1 and gives empty
            // dates.
            if (idColumn >= 0 && nameColumn >= 0 && typeColumn >= 0)
                return true;
            // A Jet 3 catalog whose definition cannot be read is read with the fixed layout,
            // which has no dates.
            if (m_nRunFileVersion != 3)
                return false;
            reader.LoadCatalogLayout();
            nameColumn = kObjectCatalogLayout3.name;
            idColumn = kObjectCatalogLayout3.id;
            typeColumn = kObjectCatalogLayout3.type;
            createdColumn = updatedColumn = -1;
            return true;
        },
        [&](int slot) {
            RowCells cells = reader.GetRow(slot);
            if (cells.empty())
                return;
            ObjectRow row;
            row.live = IsLiveRow(cells);
            row.object.name = TrimAsciiSpace(CatalogCellText(nameColumn, cells));
            const int32_t type = TextToInt(CatalogCellText(typeColumn, cells));
            row.object.id = TextToInt(CatalogCellText(idColumn, cells));
            const auto date = [&](int column) {
                // An index of -1 or one beyond the row's cells gives an empty date, as does a cell
                // that does not read as a date/time.
                if (column < 0 || static_cast<size_t>(column) >= cells.size())
                    return std::u16string();
                const DataValue value = ReadDataValue(reader, column, cells, reader.m_nCurrentPage);
                return value.kind == DataKind::DateTime ? value.text : std::u16string();
            };
            row.object.created = date(createdColumn);
            row.object.modified = date(updatedColumn);
            // Every cell text has been copied out above, so the row can be released before the id
            // bookkeeping below.
            ReleaseRow(cells);
            // A live table row named as one of the storage tables records its id in the matching
            // field; no table row is added to the list.
            if (type == kTableType && row.live) {
                if (row.object.name == u"MSysAccessStorage")
                    m_nAccessStoragePage = row.object.id;
                else if (row.object.name == u"MSysAccessObjects")
                    m_nAccessObjectsPage = row.object.id;
                else if (row.object.name == u"MSysModules2")
                    m_nModules97Page = row.object.id;
                else if (row.object.name == u"MSysComplexColumns")
                    m_nComplexColumnsPage = row.object.id;
                return;
            }
            // Rows of any other type are dropped here.
            if (KindOfType(type, row.object.kind))
                rows.push_back(std::move(row));
        });

    const bool showSystem = m_options.showSystemTables != 0;
    // An empty name is never shown; a name starting with '~' shows only when system tables are
    // shown.
    const auto shown = [&](const std::u16string& name) {
        return !name.empty() && (showSystem || name[0] != u'~');
    };
    // Both sets hold live rows only; listed also stops a deleted name from repeating a live or
    // already listed name of the same kind.
    std::set<std::pair<ObjectKind, int32_t>> liveIds;
    std::set<std::pair<ObjectKind, std::u16string>> listed;
    for (const ObjectRow& row : rows)
        if (row.live) {
            liveIds.insert({row.object.kind, row.object.id});
            listed.insert({row.object.kind, row.object.name});
        }
    // Objects go into the result group by group in this fixed kind order: the live ones in catalog
    // order, then the deleted ones of that kind.
    for (const ObjectKind kind : {ObjectKind::Form, ObjectKind::Report, ObjectKind::Macro, ObjectKind::Module}) {
        for (const ObjectRow& row : rows)
            if (row.live && row.object.kind == kind && shown(row.object.name)) {
                ScannedObject object = row.object;
                object.listedName = object.name;
                m_result.objects.push_back(std::move(object));
            }
        if (m_options.showDeletedRecords == 0)
            continue;
        for (const ObjectRow& row : rows) {
            // A deleted row of a live object's id is an old name of that object.
            if (row.live || row.object.kind != kind || liveIds.count({kind, row.object.id}) != 0)
                continue;
            // insert fails on a name already in the set, so two deleted rows both named Orders
            // give one item, and none if Orders is live.
            if (!IsCleanObjectName(row.object.name) || !shown(row.object.name) ||
                !listed.insert({kind, row.object.name}).second)
                continue;
            ScannedObject object = row.object;
            // The stored name stays bare, so a deleted object's module is still found by its real
            // name.
            object.listedName = object.name + DELETED_OBJECT_SUFFIX;
            object.deleted = true;
            m_result.objects.push_back(std::move(object));
        }
    }
    // DrawObjects reads m_result.objects, so it runs only once the list is complete.
    DrawObjects();
}
