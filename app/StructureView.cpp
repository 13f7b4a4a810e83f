/*
 * Fills the tree from a scan result. Each Show method clears the tree, then finds the chosen table
 * by page or the chosen query by id with a linear scan of the result. When nothing matches, it
 * falls back to the ShowNothing hint. Sections are bold, expanded top-level rows made by Section,
 * optionally followed by a grey heading row. Where rows can be skipped or merged, the section's
 * count is written into its title only after the rows are added. The free functions turn stored
 * type codes into the names and sizes shown in the Type and Size columns.
 */
#include "app/StructureView.h"

#include <QHeaderView>

#include "catalog/QuerySql.h"
#include "catalog/ScanResult.h"
#include "reader/ReaderTypes.h"

namespace {

// Takes exactly size() UTF-16 units from the scanned text rather than stopping at a terminator.
QString Q(const std::u16string& text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// Adds a top-level row whose first column is bold. When headings are given, a child row shows them
// in bold with the palette's placeholder colour, so they read as captions for the rows below. The
// row is expanded before it is returned, so callers fill a section that is already open.
QTreeWidgetItem* Section(QTreeWidget* view, const QString& title, const QStringList& headings = {})
{
    auto* item = new QTreeWidgetItem(view, QStringList{title});
    QFont bold = item->font(0);
    bold.setBold(true);
    item->setFont(0, bold);
    if (!headings.isEmpty()) {
        auto* heads = new QTreeWidgetItem(item, headings);
        for (int c = 0; c < headings.size(); ++c) {
            heads->setFont(c, bold);
            heads->setForeground(c, view->palette().placeholderText());
        }
    }
    item->setExpanded(true);
    return item;
}

}  // namespace

// Codes outside the switch are shown by number, so a column of unknown type still gets a row: a
// type of 42 gives "Type 42".
QString ColumnTypeName(uint8_t type)
{
    switch (type) {
    case COL_BOOLEAN: return QStringLiteral("Yes/No");
    case COL_BYTE: return QStringLiteral("Byte");
    case COL_INTEGER: return QStringLiteral("Integer");
    case COL_LONG: return QStringLiteral("Long Integer");
    case COL_CURRENCY: return QStringLiteral("Currency");
    case COL_SINGLE: return QStringLiteral("Single");
    case COL_DOUBLE: return QStringLiteral("Double");
    case COL_DATETIME: return QStringLiteral("Date/Time");
    case COL_BINARY: return QStringLiteral("Binary");
    case COL_TEXT: return QStringLiteral("Text");
    case COL_OLE: return QStringLiteral("OLE Object");
    case COL_MEMO: return QStringLiteral("Memo");
    case COL_GUID: return QStringLiteral("Replication ID");
    case COL_DECIMAL: return QStringLiteral("Decimal");
    case COL_ATTACHMENT: return QStringLiteral("Attachment");
    default: return QStringLiteral("Type %1").arg(type);
    }
}

// Text and binary columns report their stored length, and a decimal of precision 18 and scale 4
// gives "18, 4". Fixed-size types give their byte width. Memo, OLE object, attachment and unknown
// codes fall to the default and leave the cell empty.
QString ColumnSizeText(uint8_t type, uint16_t textLength, uint8_t precision, uint8_t scale)
{
    switch (type) {
    case COL_TEXT:
    case COL_BINARY: return QString::number(textLength);
    case COL_DECIMAL: return QStringLiteral("%1, %2").arg(precision).arg(scale);
    case COL_BOOLEAN: return QStringLiteral("1 bit");
    case COL_BYTE: return QStringLiteral("1 byte");
    case COL_INTEGER: return QStringLiteral("2 bytes");
    case COL_LONG:
    case COL_SINGLE: return QStringLiteral("4 bytes");
    case COL_CURRENCY:
    case COL_DOUBLE:
    case COL_DATETIME: return QStringLiteral("8 bytes");
    case COL_GUID: return QStringLiteral("16 bytes");
    default: return QString();
    }
}

// Only the auto-increment mark is read from the column, so any other column gets an empty Flags
// cell.
QString ColumnFlagsText(const ScannedColumn& column)
{
    return column.autoIncrement ? QStringLiteral("Auto-increment") : QString();
}

// Unknown codes keep their number: 99 gives "Unknown (99)".
QString QueryTypeName(int32_t type)
{
    switch (type) {
    case QUERY_SELECT: return QStringLiteral("Select");
    case QUERY_MAKE_TABLE: return QStringLiteral("Make Table");
    case QUERY_APPEND: return QStringLiteral("Append");
    case QUERY_UPDATE: return QStringLiteral("Update");
    case QUERY_DELETE: return QStringLiteral("Delete");
    case QUERY_CROSSTAB: return QStringLiteral("Crosstab");
    case QUERY_DATA_DEFINITION: return QStringLiteral("Data Definition");
    case QUERY_PASS_THROUGH: return QStringLiteral("Pass-Through");
    case QUERY_UNION: return QStringLiteral("Union");
    default: return QStringLiteral("Unknown (%1)").arg(type);
    }
}

// Four columns fit the widest section, a name plus three details. The header is hidden because
// each section carries its own heading row. Columns sized to their contents, with the last one
// stretched, keep long names readable. The view starts out showing the ShowNothing hint.
CStructureView::CStructureView(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("structureView"));
    setColumnCount(4);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformRowHeights(true);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(true);
    ShowNothing();
}

void CStructureView::ShowNothing()
{
    clear();
    // A single hint row, which is also what ShowTable and ShowQuery leave when their lookup finds
    // nothing.
    new QTreeWidgetItem(this, QStringList{QStringLiteral("Choose a table or a query in the Folder List.")});
}

void CStructureView::ShowTable(const CScanResult& result, int32_t page)
{
    clear();
    // The first table whose definition page equals `page` is taken.
    const ScannedTable* table = nullptr;
    for (const ScannedTable& candidate : result.tables)
        if (candidate.page == page) {
            table = &candidate;
            break;
        }
    if (table == nullptr) {
        ShowNothing();
        return;
    }
    new QTreeWidgetItem(this, QStringList{QStringLiteral("Table"), Q(table->listedName)});

    QTreeWidgetItem* columns = Section(this, QStringLiteral("Columns (%1)").arg(table->columns.size()),
                                       {QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Size"),
                                        QStringLiteral("Flags")});
    // The note row goes in before any column rows, so a section with no columns still says why.
    if (!table->definitionRead)
        new QTreeWidgetItem(columns, QStringList{QStringLiteral("The table's definition could not be read.")});
    for (const ScannedColumn& column : table->columns)
        new QTreeWidgetItem(columns, QStringList{Q(column.name), ColumnTypeName(column.type),
                                                 ColumnSizeText(column.type, column.textLength, column.precision, column.scale),
                                                 ColumnFlagsText(column)});

    QTreeWidgetItem* indexes = Section(this, QStringLiteral("Indexes"),
                                       {QStringLiteral("Name"), QStringLiteral("Columns"), QStringLiteral("Primary"),
                                        QStringLiteral("Unique")});
    // Foreign-key indexes are skipped, so the count is kept by hand and written into the title
    // after the loop: three indexes of which one is a foreign key give "Indexes (2)".
    int indexCount = 0;
    for (const ScannedIndex& index : table->indexes) {
        if (index.foreignKey)
            continue;  // the relationship stands for it
        QStringList names;
        for (const std::u16string& name : index.columns)
            names << Q(name);
        new QTreeWidgetItem(indexes, QStringList{Q(index.name), names.join(QStringLiteral(", ")),
                                                 index.primary ? QStringLiteral("Primary") : QString(),
                                                 index.unique ? QStringLiteral("Unique") : QString()});
        ++indexCount;
    }
    indexes->setText(0, QStringLiteral("Indexes (%1)").arg(indexCount));

    // The relationship catalog holds one row per column pair; a relationship's pairs are
    // shown on one line.
    QTreeWidgetItem* relationships = Section(this, QStringLiteral("Relationships"),
                                             {QStringLiteral("Name"), QStringLiteral("Table"),
                                              QStringLiteral("Referenced table")});
    int relationshipCount = 0;
    QTreeWidgetItem* last = nullptr;
    QString lastName;
    // A row belongs to this table when the table is on either side, matched by its stored name
    // rather than its listed one. Pairs are merged only when consecutive rows share a name. For
    // example, rows R A.x→B.y then R A.z→B.w give one line reading "A.x, A.z" and "B.y, B.w", and
    // the count rises once.
    for (const ScannedRelationship& row : result.relationships) {
        if (row.table != table->name && row.referencedTable != table->name)
            continue;
        const QString name = Q(row.name);
        const QString from = Q(row.table) + QStringLiteral(".") + Q(row.column);
        const QString to = Q(row.referencedTable) + QStringLiteral(".") + Q(row.referencedColumn);
        if (last != nullptr && name == lastName) {
            last->setText(1, last->text(1) + QStringLiteral(", ") + from);
            last->setText(2, last->text(2) + QStringLiteral(", ") + to);
            continue;
        }
        last = new QTreeWidgetItem(relationships, QStringList{name, from, to});
        lastName = name;
        ++relationshipCount;
    }
    // This counts relationships, not catalog rows.
    relationships->setText(0, QStringLiteral("Relationships (%1)").arg(relationshipCount));
}

void CStructureView::ShowQuery(const CScanResult& result, int32_t id)
{
    clear();
    // As in ShowTable, the first query whose object id equals `id` is used.
    const ScannedQuery* query = nullptr;
    for (const ScannedQuery& candidate : result.queries)
        if (candidate.id == id) {
            query = &candidate;
            break;
        }
    if (query == nullptr) {
        ShowNothing();
        return;
    }
    new QTreeWidgetItem(this, QStringList{QStringLiteral("Query"), Q(query->listedName)});
    new QTreeWidgetItem(this, QStringList{QStringLiteral("Type"), QueryTypeName(query->type)});
    QTreeWidgetItem* tables = Section(this, QStringLiteral("Tables read"));
    QStringList seen;
    // Definition rows are looked up by the query's id. A query with no entry still shows its name
    // and type, plus an empty "Tables read (0)" section.
    if (const auto rows = result.queryDefinitions.find(id); rows != result.queryDefinitions.end()) {
        for (const QueryRow& row : rows->second) {
            // Only rows of this object that carry the table attribute are kept; every other
            // attribute of the definition is passed over.
            if (row.objectId != id || row.attribute != QUERY_ATTR_TABLE)
                continue;
            const QString name = Q(row.name1).trimmed();
            if (name.isEmpty() || seen.contains(name))
                continue;  // a union member holds its SQL, not a table's name
            // `seen` both drops a table named twice and supplies the count in the section title.
            seen << name;
            // A non-blank expression is shown as "in " followed by it; a blank one leaves the
            // second cell empty.
            const QString database = Q(row.expression).trimmed();
            new QTreeWidgetItem(tables, QStringList{name, database.isEmpty() ? QString() : QStringLiteral("in ") + database});
        }
    }
    tables->setText(0, QStringLiteral("Tables read (%1)").arg(seen.size()));
}
