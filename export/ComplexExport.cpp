// The child tables of complex columns and the file columns of OLE columns in a save.

#include "export/ComplexExport.h"

#include <algorithm>

#include "catalog/FrameCore.h"
#include "export/ExportWriter.h"
#include "reader/OleObject.h"
#include "reader/TextUtil.h"

// The row-number column added to an owner table without a primary key, and to each of its child
// tables, to join the two.
const char16_t* const kRowLineColumnName = u"pagelens_row";

namespace {

// The name is made unique against taken before it is used.
ExportColumn Column(std::u16string name, uint8_t type, std::vector<std::u16string>& taken)
{
    ExportColumn column;
    column.name = UniqueName(name, taken);
    column.type = type;
    return column;
}

std::vector<std::u16string> ColumnNames(const ExportTable& table)
{
    std::vector<std::u16string> names;
    for (const ExportColumn& column : table.columns)
        names.push_back(column.name);
    return names;
}

// The type of a multi-value field's value column, as its flat table declares it.
uint8_t ValueType(const ComplexColumnLink& link)
{
    // The first flat column that is neither the key column nor the counter column gives the type.
    // When there is none, the type is COL_MEMO.
    for (const FlatColumn& column : link.flatColumns)
        if (!IsFlatKeyColumn(column.name, link.column) && !IsFlatCounterColumn(column.name, link.column))
            return column.type;
    return COL_MEMO;
}

// PostgreSQL keeps 63 bytes of a name: a longer one is cut with room left for " (n)", so that
// two long names stay apart.
std::u16string ChildTableBaseName(const std::u16string& name)
{
    // Utf8FittingUnits counts the UTF-16 units that fit in the given UTF-8 bytes. A name that fits
    // in 63 bytes is kept whole. A longer one, for example 70 ASCII characters, is cut to 56,
    // which leaves 7 bytes for the suffix UniqueName may add.
    if (Utf8FittingUnits(name, 63) == name.size())
        return name;
    return name.substr(0, Utf8FittingUnits(name, 56));
}

DataValue TextValue(const std::u16string& text)
{
    DataValue value;
    value.kind = DataKind::Text;
    value.text = text;
    return value;
}

}  // namespace

CComplexExport::CComplexExport(CFrameCore& core, ExportSchema& schema) : m_core(core)
{
    // The names of the saved query and relationship tables, of every schema table and of each
    // deleted-rows table are taken up front, so a child table's name collides with none of them.
    std::vector<std::u16string> tableNames{u"pagelens_queries", u"pagelens_relationships"};
    for (const ExportTable& table : schema.tables) {
        tableNames.push_back(table.name);
        if (!table.deletedRowsName.empty())
            tableNames.push_back(table.deletedRowsName);
    }
    // Captured before the loop because child tables are appended during it; only the tables that
    // were already in the schema are examined.
    const size_t fileTables = schema.tables.size();
    for (size_t t = 0; t < fileTables; ++t) {
        const ScannedTable* source = nullptr;
        // A schema table is tied to the scanned table of the same page whose definition was read;
        // if several match, the last one wins.
        for (const ScannedTable& scanned : core.Result().tables)
            if (scanned.page == schema.tables[t].page && scanned.definitionRead)
                source = &scanned;
        // A flat table's FileData is an attachment's stored form, no OLE object.
        if (source == nullptr || FlatTableLink(core.FileComplexColumns(), source->page) != nullptr)
            continue;
        Owner owner;
        // Column positions are used only where both the scanned and the schema table have them.
        const size_t ownColumns = std::min(source->columns.size(), schema.tables[t].columns.size());
        // Each complex column of a known kind is recorded as its position paired with its link.
        for (const ComplexColumnLink* link : ComplexColumnsOf(core.FileComplexColumns(), source->page)) {
            if (link->kind == ComplexKind::Unknown)
                continue;
            for (size_t c = 0; c < ownColumns; ++c)
                if (source->columns[c].name == link->column)
                    owner.complex.emplace_back(c, link);
        }
        // A table of the attachment template's columns is a flat table whose link is lost
        // (MSysResources' own, or one whose catalog row is gone): its FileData is no OLE object.
        std::vector<FlatColumn> shape;
        for (const ScannedColumn& column : source->columns)
            shape.push_back({column.name, column.type});
        std::vector<size_t> oleColumns;
        // ComplexKindOf is given the table's whole column shape; when it matches the attachment
        // template, the table's OLE columns do not get file columns.
        if (ComplexKindOf(shape, u"") != ComplexKind::Attachment)
            for (size_t c = 0; c < ownColumns; ++c)
                if (source->columns[c].type == COL_OLE)
                    oleColumns.push_back(c);
        // A table with neither complex nor OLE columns gets no Owner, so BeginOwner does nothing
        // for it.
        if (owner.complex.empty() && oleColumns.empty())
            continue;
        const bool files = !oleColumns.empty() || std::any_of(owner.complex.begin(), owner.complex.end(), [](const auto& c) {
                               return c.second->kind == ComplexKind::Attachment;
                           });
        if (files)
            m_tablesWithFiles.push_back(source->listedName);

        ExportTable& table = schema.tables[t];
        std::vector<std::u16string> taken = ColumnNames(table);
        // Each OLE column gets a "NAME (file)" column at the end of the table. oleFiles pairs the
        // source position with the new column's position, for Fill.
        for (const size_t c : oleColumns) {
            owner.oleFiles.emplace_back(c, table.columns.size());
            table.columns.push_back(Column(table.columns[c].name + u" (file)", COL_OLE, taken));
        }
        // An index over a complex column orders the keys its cells hold, which the save does
        // not keep: the column holds the entries' text instead.
        std::vector<ExportIndex> kept;
        // An index is dropped when any of its columns is a complex column, and a note says why.
        for (ExportIndex& index : table.indexes) {
            const bool overComplex = std::any_of(index.columns.begin(), index.columns.end(), [&](int col) {
                return std::any_of(owner.complex.begin(), owner.complex.end(),
                                   [&](const auto& c) { return static_cast<int>(c.first) == col; });
            });
            if (overComplex)
                schema.notes.push_back(u"Index " + index.name + u" of table " + table.name +
                                       u" is not saved: it orders the keys of a complex column, which the table "
                                       u"saves as the text of its entries.");
            else
                kept.push_back(std::move(index));
        }
        table.indexes = std::move(kept);
        // Copied: the child tables added below move the schema's tables.
        std::optional<std::vector<int>> primary;
        // If several indexes are marked primary, the last one gives the key.
        for (const ExportIndex& index : table.indexes)
            if (index.primary)
                primary = index.columns;
        // With a primary key, each child row repeats the owner's key columns. Without one,
        // pagelens_row is added to the owner and numbered by Fill.
        if (!owner.complex.empty()) {
            if (primary) {
                for (const int c : *primary)
                    owner.keyColumns.push_back(static_cast<size_t>(c));
            } else {
                owner.lineColumn = static_cast<int>(table.columns.size());
                table.columns.push_back(Column(kRowLineColumnName, COL_LONG, taken));
            }
        }

        // One child table is made for each complex column, in the order of owner.complex.
        for (const auto& [column, link] : owner.complex) {
            ExportTable child;
            // Read anew on each pass, because the push_back at the end of the previous pass may
            // have moved schema.tables.
            const ExportTable& owning = schema.tables[t];
            // The name is "TABLE.COLUMN", for example "Orders.Tags", cut by ChildTableBaseName and
            // made unique against tableNames.
            child.name = UniqueName(ChildTableBaseName(owning.name + u"." + owning.columns[column].name), tableNames);
            child.page = link->flatPage;
            std::vector<std::u16string> childTaken;
            std::vector<int> keyPositions;
            if (owner.lineColumn >= 0) {
                child.columns.push_back(Column(kRowLineColumnName, COL_LONG, childTaken));
            } else {
                // Copies of the owner's key columns, with their types, renamed only when a name
                // repeats.
                for (const size_t k : owner.keyColumns) {
                    ExportColumn key = owning.columns[k];
                    key.name = UniqueName(key.name, childTaken);
                    child.columns.push_back(std::move(key));
                }
            }
            // The key columns are always the child's leading columns, positions 0 to k - 1.
            for (size_t k = 0; k < child.columns.size(); ++k)
                keyPositions.push_back(static_cast<int>(k));
            // The kind's own columns follow the key: 4 for attachments, 1 for multi-value and 2
            // for version history, the widths WriteChild uses for its row.
            switch (link->kind) {
            case ComplexKind::Attachment:
                child.columns.push_back(Column(u"FileName", COL_MEMO, childTaken));
                child.columns.push_back(Column(u"FileType", COL_MEMO, childTaken));
                child.columns.push_back(Column(u"FileTimeStamp", COL_DATETIME, childTaken));
                child.columns.push_back(Column(u"FileData", COL_OLE, childTaken));
                break;
            case ComplexKind::MultiValue:
                child.columns.push_back(Column(u"Value", ValueType(*link), childTaken));
                break;
            case ComplexKind::VersionHistory:
                child.columns.push_back(Column(u"date", COL_DATETIME, childTaken));
                child.columns.push_back(Column(u"text", COL_MEMO, childTaken));
                break;
            case ComplexKind::Unknown: break;
            }
            // The foreign key to the owner is made only when the owner has a primary key. Its name
            // is the child's name cut to 56 bytes plus "_owner".
            if (primary) {
                ExportForeignKey key;
                key.name = child.name.substr(0, Utf8FittingUnits(child.name, 56)) + u"_owner";
                key.columns = keyPositions;
                key.referencedTable = t;
                key.referencedColumns = *primary;
                child.foreignKeys.push_back(std::move(key));
            }
            Child plan;
            plan.link = link;
            plan.keyCount = keyPositions.size();
            // The child's position is the schema's size before the push_back. owner.children runs
            // parallel to owner.complex, so Fill finds each column's child by the same index.
            owner.children.push_back(schema.tables.size());
            m_children.emplace(schema.tables.size(), std::move(plan));
            schema.tables.push_back(std::move(child));
        }
        // Stored by the owner's schema position, which BeginOwner looks up.
        m_owners.emplace(t, std::move(owner));
    }
}

void CComplexExport::BeginOwner(size_t table)
{
    // Calls run in this order: BeginOwner for a table, then TakeKeys and Fill for each of its
    // rows, then EndOwner. Any previous owner's state is cleared first.
    EndOwner();
    const auto found = m_owners.find(table);
    if (found == m_owners.end())
        return;
    m_pOwner = &found->second;
    // The cells of every complex column are read once per table, in the order of
    // m_pOwner->complex, which is the order that m_keys and Fill use.
    for (const auto& [column, link] : m_pOwner->complex)
        m_cells.push_back(ReadComplexCells(m_core, *link, FileDataRead::None));
    m_keys.assign(m_pOwner->complex.size(), std::nullopt);
}

void CComplexExport::TakeKeys(const RowCells& cells)
{
    if (m_pOwner == nullptr)
        return;
    for (size_t i = 0; i < m_pOwner->complex.size(); ++i) {
        const size_t column = m_pOwner->complex[i].first;
        // The key comes from the row's raw cell; a row shorter than the column position gets no
        // key.
        m_keys[i] = column < cells.size() ? ComplexCellKey(cells[column]) : std::nullopt;
    }
}

void CComplexExport::Fill(std::vector<DataValue>& values, bool live)
{
    if (m_pOwner == nullptr)
        return;
    // Counts every call, live or not, so the first row of a table is numbered 1.
    ++m_nLine;
    auto at = [&](size_t column) -> DataValue* { return column < values.size() ? &values[column] : nullptr; };
    if (m_pOwner->lineColumn >= 0)
        if (DataValue* line = at(static_cast<size_t>(m_pOwner->lineColumn))) {
            *line = DataValue();
            line->kind = DataKind::Integer;
            line->integer = m_nLine;
        }
    for (size_t i = 0; i < m_pOwner->complex.size(); ++i) {
        DataValue* cell = at(m_pOwner->complex[i].first);
        if (cell == nullptr)
            continue;
        // A cell without a key is left default-constructed.
        if (!m_keys[i]) {
            *cell = DataValue();
            continue;
        }
        const ComplexColumnLink& link = *m_pOwner->complex[i].second;
        *cell = TextValue(ComplexCellText(link.kind, m_cells[i].Entries(*m_keys[i])));
        // Only live rows register owners, so the entries of other rows are counted as unowned by
        // WriteChild.
        if (!live)
            continue;
        std::vector<DataValue> key;
        // The line number was set above, so the child row gets the same number as its owner.
        if (m_pOwner->lineColumn >= 0) {
            key.push_back(values[static_cast<size_t>(m_pOwner->lineColumn)]);
        } else {
            for (const size_t k : m_pOwner->keyColumns)
                key.push_back(k < values.size() ? values[k] : DataValue());
        }
        // emplace keeps the first owner when a key repeats.
        m_children[m_pOwner->children[i]].owners.emplace(*m_keys[i], std::move(key));
    }
    // Each file column is reset first. It gets bytes only from an OLE cell that holds binary data
    // which unwraps to content.
    for (const auto& [oleColumn, fileColumn] : m_pOwner->oleFiles) {
        DataValue* file = at(fileColumn);
        const DataValue* ole = at(oleColumn);
        if (file == nullptr)
            continue;
        *file = DataValue();
        if (ole == nullptr || ole->kind != DataKind::Binary || ole->bytes.empty())
            continue;
        OleContent content = UnwrapOleObject(ole->bytes.data(), ole->bytes.size());
        // The raw data of an object of unknown content is no file of its own.
        if (content.kind == OleContentKind::None || content.kind == OleContentKind::Raw || content.bytes.empty())
            continue;
        file->kind = DataKind::Binary;
        file->bytes = std::move(content.bytes);
    }
}

void CComplexExport::EndOwner()
{
    // Also restarts the line count, so each table numbers its rows from 1.
    m_pOwner = nullptr;
    m_cells.clear();
    m_keys.clear();
    m_nLine = 0;
}

bool CComplexExport::WriteChild(size_t table, IExportWriter& writer,
                                const std::function<void(const std::u16string&)>& log, uint64_t& rows)
{
    const auto found = m_children.find(table);
    // A table that is not a child has nothing to write, and that counts as success.
    if (found == m_children.end())
        return true;
    Child& child = found->second;
    const ComplexColumnLink& link = *child.link;
    const size_t k = child.keyCount;
    // The row is sized once: the key columns plus the kind's columns made in the constructor.
    std::vector<DataValue> row(k + (link.kind == ComplexKind::Attachment ? 4 : link.kind == ComplexKind::MultiValue ? 1 : 2));
    bool failed = false;
    uint64_t unowned = 0;
    // The walk passes FileDataRead::Keep, not the None that BeginOwner uses, and the attachment
    // case moves entry.fileBytes into the row.
    WalkComplexEntries(m_core, link, FileDataRead::Keep, [&](int32_t key, ComplexEntry& entry) {
        const auto owner = child.owners.find(key);
        // An entry whose key no live row registered is counted and skipped.
        if (owner == child.owners.end()) {
            ++unowned;
            return true;
        }
        for (size_t i = 0; i < k; ++i)
            row[i] = i < owner->second.size() ? owner->second[i] : DataValue();
        switch (link.kind) {
        case ComplexKind::Attachment: {
            row[k] = TextValue(entry.fileName);
            row[k + 1] = TextValue(entry.fileType);
            row[k + 2] = entry.fileTimeStamp;
            if (!entry.fileWhole)
                log(link.column + u", " + entry.fileName + u": " + Utf8ToU16(entry.problem));
            // A damaged file keeps what it holds; one that gave nothing is null.
            row[k + 3] = DataValue();
            if (entry.fileWhole || !entry.fileBytes.empty()) {
                row[k + 3].kind = DataKind::Binary;
                row[k + 3].bytes = std::move(entry.fileBytes);
            }
            break;
        }
        case ComplexKind::MultiValue: row[k] = std::move(entry.value); break;
        case ComplexKind::VersionHistory:
            row[k] = std::move(entry.date);
            row[k + 1] = std::move(entry.value);
            break;
        case ComplexKind::Unknown: break;
        }
        // When the writer fails, the walk stops and WriteChild returns false.
        if (!writer.WriteRow(row)) {
            failed = true;
            return false;
        }
        ++rows;
        // Returning false stops the walk when the core is not running or a stop was requested;
        // that is not counted as a failure.
        return m_core.IsRunning() == 1 && !m_core.IsStopRequested();
    });
    // Entries without an owner are reported as one summary line, not one line for each entry.
    if (unowned > 0)
        log(DecimalText(static_cast<long long>(unowned)) + u" entries of column " + link.column +
            u" belong to no saved row of its table and are not saved in its child table.");
    return !failed;
}
