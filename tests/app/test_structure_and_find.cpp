// The "Structure" tab (a table's columns, indexes and relationships, a query's type and the
// tables it reads, all as the scan found them) and "Find in All Tables", whose hits are checked
// against what `pagelens-cli records` prints for every table of the same file.

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <set>
#include <tuple>

#include "app/FindAllDialog.h"
#include "app/FolderTree.h"
#include "app/MainFrame.h"
#include "app/RecordGrid.h"
#include "app/RecordModel.h"
#include "app/StructureView.h"
#include "app/TableSearch.h"
#include "reader/ReaderTypes.h"
#include "tests/app/AppTestSupport.h"

namespace {

// Scan results hold names as std::u16string; this turns them into the QString form the views show.
QString Q(const std::u16string& text) { return QString::fromStdU16String(text); }

// The rows under the section of the structure view whose title starts with `title`, each as its
// texts joined by " | " (the heading row included).
QStringList SectionRows(QTreeWidget* view, const QString& title)
{
    // Sections are matched by title prefix, and the rows of every matching section are added in
    // view order.
    QStringList rows;
    for (int i = 0; i < view->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* section = view->topLevelItem(i);
        if (!section->text(0).startsWith(title))
            continue;
        for (int r = 0; r < section->childCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < view->columnCount(); ++c)
                cells << section->child(r)->text(c);
            // Trailing empty cells are dropped so a row like a Text column without flags reads
            // "name | Text | 50", the same form the expected rows take after their regex trim.
            while (!cells.isEmpty() && cells.last().isEmpty())
                cells.removeLast();
            rows << cells.join(QStringLiteral(" | "));
        }
    }
    return rows;
}

QString RunCli(const QStringList& arguments)
{
    QProcess cli;
    // PAGELENS_CLI names the command-line program; only its standard output is read and its exit
    // status is not checked.
    cli.start(QStringLiteral(PAGELENS_CLI), arguments);
    cli.waitForFinished(120000);
    return QString::fromUtf8(cli.readAllStandardOutput());
}

// A TSV field of the command line with its escapes undone.
QString Unescape(const QString& field)
{
    QString text;
    for (qsizetype i = 0; i < field.size(); ++i) {
        // A backslash that ends the field has nothing to escape and is kept as it is.
        if (field[i] != QLatin1Char('\\') || i + 1 == field.size()) {
            text += field[i];
            continue;
        }
        const QChar next = field[++i];
        // \t, \n and \r become control characters, and any other escaped character stands for
        // itself, so "\\\\" yields one backslash.
        text += next == QLatin1Char('t') ? QChar(u'\t') : next == QLatin1Char('n') ? QChar(u'\n') : next == QLatin1Char('r') ? QChar(u'\r') : next;
    }
    return text;
}

using Hit = std::tuple<QString, uint64_t, QString, QString>;  // table, line, column, text

}  // namespace

class TestStructureAndFind : public QObject {
    Q_OBJECT

private:
    CAppTestEnvironment m_env;

private slots:
    void namesOfTypesSizesAndQueries()
    {
        // Type 99 has no name of its own and falls back to "Type 99" with an empty size; Memo,
        // too, shows no size.
        const struct {
            uint8_t type;
            uint16_t length;
            uint8_t precision, scale;
            const char* name;
            const char* size;
        } cases[] = {
            {COL_TEXT, 50, 0, 0, "Text", "50"},          {COL_LONG, 0, 0, 0, "Long Integer", "4 bytes"},
            {COL_DECIMAL, 0, 18, 4, "Decimal", "18, 4"}, {COL_BOOLEAN, 0, 0, 0, "Yes/No", "1 bit"},
            {COL_MEMO, 0, 0, 0, "Memo", ""},             {COL_DATETIME, 0, 0, 0, "Date/Time", "8 bytes"},
            {99, 0, 0, 0, "Type 99", ""},
        };
        for (const auto& c : cases) {
            QCOMPARE(ColumnTypeName(c.type), QString::fromLatin1(c.name));
            QCOMPARE(ColumnSizeText(c.type, c.length, c.precision, c.scale), QString::fromLatin1(c.size));
        }
        // Query type numbers: 1 names a select query, 9 a union query.
        QCOMPARE(QueryTypeName(1), QStringLiteral("Select"));
        QCOMPARE(QueryTypeName(9), QStringLiteral("Union"));
    }

    void autoIncrementMarksTheColumnsTheDatabaseNumbers()
    {
        // A settings table's "ID" numbered from 1 by Access and a test table's "a" carry the
        // mark; the orders table's "ID", whose entry lacks the bit, and the "id" columns of an
        // index test, holding 0, 1, ... written by hand, do not.
        const struct {
            const char* file;
            const char16_t* table;
            const char16_t* column;
            bool marked;
        } cases[] = {
            {"odbcLinkerTestV2007.accdb", u"Lokal", u"ID", true},
            {"odbcLinkerTestV2007.accdb", u"Lokal", u"BackEnd", false},
            {"odbcLinkerTestV2007.accdb", u"Ordrar", u"ID", false},
            {"testV2007.accdb", u"Table3", u"a", true},
            {"indexTestV2000.mdb", u"Table1", u"id", false},
        };
        // One window serves all cases; each scan replaces the result that Core().Result() returns.
        CMainFrame frame;
        for (const auto& c : cases) {
            QVERIFY(ScanThroughDialog(frame, TestFile(c.file)));
            const ScannedColumn* found = nullptr;
            // The loop does not stop at a match, so with duplicate names the last one found is
            // checked.
            for (const ScannedTable& table : frame.Core().Result().tables)
                for (const ScannedColumn& column : table.columns)
                    if (table.name == c.table && column.name == c.column)
                        found = &column;
            QVERIFY2(found != nullptr, c.file);
            QVERIFY2(found->autoIncrement == c.marked, qPrintable(QString::fromUtf16(c.table) + QStringLiteral(".") + QString::fromUtf16(c.column)));
            // The flags text is exactly "Auto-increment" for a marked column and empty otherwise.
            QCOMPARE(ColumnFlagsText(*found), c.marked ? QStringLiteral("Auto-increment") : QString());
        }
    }

    void structureTabShowsTheScannedTableAndQuery()
    {
        CMainFrame frame;
        frame.show();
        QVERIFY(ScanThroughDialog(frame, TestFile("indexTestV2000.mdb")));
        const CScanResult& result = frame.Core().Result();
        // A table with indexes: its rows are the scan's columns and indexes.
        const ScannedTable* indexed = nullptr;
        // The first live table that has both columns and indexes, so both sections of the view
        // have rows to check.
        for (const ScannedTable& table : result.tables)
            if (!table.indexes.empty() && !table.columns.empty() && !table.deleted) {
                indexed = &table;
                break;
            }
        QVERIFY(indexed != nullptr);
        const TreeItem item = FindTagged(frame, indexed->listedName, NodeTable);
        // TREE_ROOT comes back when no tree item carries that name and tag.
        QVERIFY(item != TREE_ROOT);
        QMenu* menu = frame.MakeTreeMenu(item);
        // The check rests on "Show Structure" being the menu's last action; the test deletes the
        // menu it got from MakeTreeMenu once the action has run.
        QAction* show = menu->actions().last();
        QCOMPARE(show->text(), QStringLiteral("Show Structure"));
        show->trigger();
        delete menu;
        // Triggering the action both brings the Structure view forward and keeps it at tab index
        // 1.
        QCOMPARE(frame.CentreTabs()->currentWidget(), static_cast<QWidget*>(frame.StructureView()));
        QCOMPARE(frame.CentreTabs()->tabText(1), QStringLiteral("Structure"));

        QStringList columns{QStringLiteral("Name | Type | Size | Flags")};
        for (const ScannedColumn& column : indexed->columns)
            columns << QStringList{Q(column.name), ColumnTypeName(column.type),
                                   ColumnSizeText(column.type, column.textLength, column.precision, column.scale),
                                   ColumnFlagsText(column)}
                           .join(QStringLiteral(" | "))
                           .remove(QRegularExpression(QStringLiteral("( \\| )+$")));
        QCOMPARE(SectionRows(frame.StructureView(), QStringLiteral("Columns")), columns);
        const QStringList indexes = SectionRows(frame.StructureView(), QStringLiteral("Indexes"));
        QCOMPARE(indexes.value(0), QStringLiteral("Name | Columns | Primary | Unique"));
        for (const ScannedIndex& index : indexed->indexes) {
            // Foreign-key indexes are left out of this check; each other index must have a row.
            if (index.foreignKey)
                continue;
            const auto row = std::find_if(indexes.begin(), indexes.end(), [&](const QString& r) {
                // Matching on the name plus " | " pins the whole first cell, so an index whose
                // name begins another's cannot be taken for it.
                return r.startsWith(Q(index.name) + QStringLiteral(" | "));
            });
            QVERIFY(row != indexes.end());
            QCOMPARE(row->contains(QStringLiteral("| Primary")), index.primary);
            // "Unique" can be tested at the end of the row because trailing empty cells were
            // trimmed.
            QCOMPARE(row->endsWith(QStringLiteral("Unique")), index.unique);
        }

        // A query of another file: its type and the tables its rows name.
        QVERIFY(ScanThroughDialog(frame, TestFile("queryTestV2000.mdb")));
        const CScanResult& queries = frame.Core().Result();
        QVERIFY(!queries.queries.empty());
        // A select query: the first one whose rows name a table.
        const auto read = std::find_if(queries.queries.begin(), queries.queries.end(), [&](const ScannedQuery& q) {
            // Only the type is tested, so this takes the first select query in scan order.
            return q.type == 1;
        });
        QVERIFY(read != queries.queries.end());
        const ScannedQuery& query = *read;
        // Choosing the query in the tree is enough to refill the structure view; its second
        // section's column 1 holds the type name.
        frame.Tree()->setCurrentItem(frame.Tree()->ItemOf(FindTagged(frame, query.listedName, NodeQuery)));
        QCOMPARE(frame.StructureView()->topLevelItem(1)->text(1), QueryTypeName(query.type));
        QVERIFY(!SectionRows(frame.StructureView(), QStringLiteral("Tables read")).isEmpty());
    }

    void findInAllTablesMatchesTheRecordsOfEveryTable()
    {
        const QString path = TestFile("testV2007.accdb");
        // Searched later in upper case, so the dialog's default match has to ignore case, as the
        // expected set built with Qt::CaseInsensitive does.
        const QString needle = QStringLiteral("e");
        // What the command line prints, taken before the window holds the file.
        std::set<Hit> expected;
        // The program prints one table name per line.
        const QStringList tables = RunCli({QStringLiteral("tables"), path}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(!tables.isEmpty());
        for (const QString& table : tables) {
            const QStringList lines =
                RunCli({QStringLiteral("records"), path, table, QStringLiteral("--format"), QStringLiteral("tsv")})
                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            // A table that prints nothing, not even headings, adds no hits.
            if (lines.isEmpty())
                continue;
            const QStringList headings = lines.front().split(QLatin1Char('\t'));
            for (qsizetype line = 1; line < lines.size(); ++line) {
                const QStringList cells = lines[line].split(QLatin1Char('\t'));
                // Cells beyond the heading count have no column name and are ignored.
                for (qsizetype c = 0; c < cells.size() && c < headings.size(); ++c) {
                    const QString cell = Unescape(cells[c]);
                    if (cell.contains(needle, Qt::CaseInsensitive))
                        expected.emplace(table, static_cast<uint64_t>(line - 1), Unescape(headings[c]), cell);
                }
            }
        }
        QVERIFY(expected.size() >= 3);  // "abcdefg", "False", "True" at least

        CMainFrame frame;
        frame.show();
        QVERIFY(ScanThroughDialog(frame, path));
        CFindAllDialog* find = frame.OnFindAllCommand();
        find->TextEdit()->setText(needle.toUpper());
        QVERIFY(find->StartSearch());
        // Polls for up to 60 s until the search ends, then waits for the window's worker, so
        // Hits() and the hit list are final.
        QTRY_VERIFY_WITH_TIMEOUT(!find->Searching(), 60000);
        frame.WaitForWorker();
        std::set<Hit> found;
        for (const TableSearchHit& hit : find->Hits())
            found.emplace(hit.table, hit.line, hit.columnName, hit.text);
        // A set as large as the hit list shows that the dialog reported no hit twice.
        QCOMPARE(found.size(), find->Hits().size());
        QVERIFY(found == expected);
        // The list shows one item for each hit.
        QCOMPARE(find->HitList()->topLevelItemCount(), static_cast<int>(found.size()));

        // Match case, whole cell and one column narrow the same hits down.
        const TableSearchHit sample = find->Hits().back();
        find->TextEdit()->setText(sample.text);
        find->MatchCaseBox()->setChecked(true);
        find->WholeCellBox()->setChecked(true);
        // The column is given in upper case, yet the search must still find hits only in the
        // sample's column and only with its exact text.
        find->ColumnEdit()->setText(sample.columnName.toUpper());
        QVERIFY(find->StartSearch());
        QTRY_VERIFY_WITH_TIMEOUT(!find->Searching(), 60000);
        frame.WaitForWorker();
        QVERIFY(!find->Hits().empty());
        for (const TableSearchHit& hit : find->Hits()) {
            QCOMPARE(hit.text, sample.text);
            QCOMPARE(hit.columnName, sample.columnName);
        }

        // A double-click on a hit loads its table and selects its cell.
        emit find->HitChosen(sample);
        frame.WaitForWorker();
        const QModelIndex current = frame.RecordGrid()->currentIndex();
        QVERIFY(current.isValid());
        // The grid row counts from the first line of the loaded window, so WindowFirst is added
        // before StoredLine maps it back to the stored line.
        QCOMPARE(frame.RecordModel()->StoredLine(frame.RecordModel()->WindowFirst() + static_cast<size_t>(current.row())),
                 sample.line);
        QCOMPARE(current.column(), sample.column);
        QCOMPARE(current.data().toString(), sample.text);
    }
};

QTEST_MAIN(TestStructureAndFind)
#include "test_structure_and_find.moc"
