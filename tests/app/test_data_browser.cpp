// The record grid as a data browser: typed sort keys, sort and filter over a table longer than
// the grid's window (the selection and the current line stay on their records), find with its
// wrap, Stop during a sort on the worker, and the frame's commands around them: keys, the
// "Folder List"'s Enter and delayed load, recent files, the status bar, "Save Table As..." and
// the question before a large copy.

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QProgressBar>
#include <QSettings>
#include <QShortcut>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>

#include "app/AppServices.h"
#include "app/FolderTree.h"
#include "app/GridBar.h"
#include "app/GridBrowser.h"
#include "app/GridClipboard.h"
#include "app/LineOrder.h"
#include "app/MainFrame.h"
#include "app/RecordGrid.h"
#include "app/RecordModel.h"
#include "app/RibbonBar.h"
#include "app/StatusInfo.h"
#include "reader/ReaderTypes.h"
#include "tests/app/AppTestSupport.h"

namespace {

constexpr size_t kLines = 10000;
constexpr size_t kWindow = 1000;

std::u16string U(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// Line i: "n" = i, "name" = "item <(i * 7919) % kLines>", "half" = i / 2 (ties), every tenth
// line blank in "half".
CRecordLines TestLines(size_t count)
{
    CRecordLines lines;
    for (size_t i = 0; i < count; ++i) {
        lines.BeginLine();
        lines.AppendCell(U(std::to_string(i)));
        lines.AppendCell(U("item " + std::to_string((i * 7919) % count)));
        lines.AppendCell(i % 10 == 9 ? u"" : U(std::to_string(i / 2)));
    }
    return lines;
}

}  // namespace

class TestDataBrowser : public QObject {
    Q_OBJECT

private:
    CAppTestEnvironment m_env;
    std::unique_ptr<CRecordModel> m_model;
    std::unique_ptr<QWidget> m_pane;
    CRecordGrid* m_grid = nullptr;
    CGridBrowser* m_browser = nullptr;

    QString Shown(size_t line, int column = 0) const
    {
        const std::u16string_view cell = m_model->Cell(line, column);
        return QString::fromUtf16(cell.data(), static_cast<qsizetype>(cell.size()));
    }
    QString CurrentN() const { return m_grid->currentIndex().siblingAtColumn(0).data().toString(); }
    QStringList SelectedN() const
    {
        QStringList texts;
        for (const QModelIndex& index : m_grid->selectionModel()->selectedIndexes())
            texts << index.siblingAtColumn(0).data().toString() + QLatin1Char(':') + QString::number(index.column());
        texts.sort();
        return texts;
    }

private slots:
    void init()
    {
        m_env.Reset();
        m_model = std::make_unique<CRecordModel>();
        m_model->SetWindowLimit(kWindow);
        m_model->InsertColumn(0, QStringLiteral("n"));
        m_model->InsertColumn(1, QStringLiteral("name"));
        m_model->InsertColumn(2, QStringLiteral("half"));
        m_model->SetColumnTypes({COL_LONG, COL_TEXT, COL_LONG});
        m_pane = std::make_unique<QWidget>();
        m_grid = new CRecordGrid(m_model.get(), m_pane.get());
        m_browser = new CGridBrowser(m_grid, nullptr, m_pane.get());
        auto* layout = new QHBoxLayout(m_pane.get());
        layout->addWidget(m_grid);
        layout->addWidget(m_grid->LineBar());
        m_pane->resize(400, 300);
        m_pane->show();
        m_model->AppendLines(TestLines(kLines));
        QCoreApplication::processEvents();
    }

    void cleanup()
    {
        m_pane.reset();
        m_model.reset();
    }

    void sortKeysReadTheDisplayTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("date");
        QTest::addColumn<double>("key");  // -1e300: no key
        QTest::newRow("integer") << "-12" << false << -12.0;
        QTest::newRow("fixed decimals") << "444.555000" << false << 444.555;
        QTest::newRow("exponent") << "1E+20" << false << 1e20;
        QTest::newRow("word") << "abc" << false << -1e300;
        QTest::newRow("date") << "09/21/1974" << true << 19740921000000.0;
        QTest::newRow("date and time") << "12/02/2021 10:30:05" << true << 20211202103005.0;
        QTest::newRow("year 632") << "01/01/0632" << true << 6320101000000.0;
        QTest::newRow("not a date") << "tomorrow" << true << -1e300;
    }

    void sortKeysReadTheDisplayTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, date);
        QFETCH(double, key);
        const std::optional<double> got = date ? DateKey(text) : NumberKey(text);
        QCOMPARE(got.value_or(-1e300), key);
        // The UTF-8 form that a sort reads gives the same key.
        const std::string utf8 = text.toStdString();
        const std::optional<double> got8 = date ? DateKey(std::string_view(utf8)) : NumberKey(std::string_view(utf8));
        QCOMPARE(got8.value_or(-1e300), key);
    }

    void numbersSortByValueTiesInStoredOrderEitherWay()
    {
        // Integers alone (packed keys); integers then a fraction and numbers beyond 32 bits (the
        // keys unpacked halfway); texts that are no number and a NaN after the numbers, blanks last.
        const struct {
            std::vector<const char16_t*> cells;
            std::vector<uint32_t> ascending;
            std::vector<uint32_t> descending;
        } cases[] = {
            {{u"5", u"-1", u"5", u"", u"2147483647", u"-2147483648"}, {5, 1, 0, 2, 4, 3}, {4, 0, 2, 1, 5, 3}},
            {{u"3", u"", u"-2", u"x", u"3", u"0.5", u"-2", u"1E+20", u"nan"},
             {2, 6, 5, 0, 4, 7, 3, 8, 1},
             {7, 0, 4, 5, 2, 6, 3, 8, 1}},
            {{u"", u"", u"7"}, {2, 0, 1}, {2, 0, 1}},
        };
        for (const auto& c : cases) {
            CRecordModel model;
            model.InsertColumn(0, QStringLiteral("n"));
            CRecordLines lines;
            for (const char16_t* text : c.cells) {
                lines.BeginLine();
                lines.AppendCell(text);
            }
            model.AppendLines(std::move(lines));
            CStoredLineReader reader(model);
            QCOMPARE(*SortedLines(reader, 0, SortKind::Number, false), c.ascending);
            QCOMPARE(*SortedLines(reader, 0, SortKind::Number, true), c.descending);
        }
    }

    void textsSortByCollationBlanksLastTiesInStoredOrder()
    {
        CRecordModel model;
        model.InsertColumn(0, QStringLiteral("t"));
        CRecordLines lines;
        for (const char16_t* text : {u"item 10", u"", u"Item 9", u"apple", u"item 9", u"Zebra"}) {
            lines.BeginLine();
            lines.AppendCell(text);
        }
        model.AppendLines(std::move(lines));
        CStoredLineReader reader(model);
        // Case-insensitive, digits as numbers; the blank line last either way; "Item 9" and
        // "item 9" tie and keep their stored order.
        QCOMPARE(*SortedLines(reader, 0, SortKind::Text, false), (std::vector<uint32_t>{3, 2, 4, 0, 5, 1}));
        QCOMPARE(*SortedLines(reader, 0, SortKind::Text, true), (std::vector<uint32_t>{5, 0, 2, 4, 3, 1}));
        // Stopped: no order.
        QVERIFY(!SortedLines(reader, 0, SortKind::Text, false, [](size_t, size_t) { return false; }));
    }

    void filterFoldsCaseInsideAndOutsideAscii()
    {
        CRecordModel model;
        model.InsertColumn(0, QStringLiteral("t"));
        model.InsertColumn(1, QStringLiteral("u"));
        CRecordLines lines;
        const char16_t* cells[][2] = {{u"Smith", u""}, {u"SMITHS", u"x"}, {u"Gro\u00DF", u"\u212A"}, {u"M\u00FCller", u"k"}};
        for (const auto& line : cells) {
            lines.BeginLine();
            lines.AppendCell(line[0]);
            lines.AppendCell(line[1]);
        }
        model.AppendLines(std::move(lines));
        CStoredLineReader reader(model);
        const struct {
            QString text;
            int column;
            std::vector<bool> kept;
        } cases[] = {
            {QStringLiteral("smith"), -1, {true, true, false, false}},
            {QStringLiteral("MITHS"), 0, {false, true, false, false}},
            {QStringLiteral("m\u00DCLLER"), -1, {false, false, false, true}},
            {QStringLiteral("k"), 1, {false, false, true, true}},  // the Kelvin sign folds to k
            {QStringLiteral("x"), 0, {false, false, false, false}},
        };
        for (const auto& c : cases)
            QCOMPARE(*MatchingLines(reader, c.text, c.column), c.kept);
    }

    void headingClicksCycleAscendingDescendingStored()
    {
        QHeaderView* heading = m_grid->horizontalHeader();
        heading->sectionClicked(2);  // "half": numbers, ties, blanks
        QCOMPARE(m_browser->SortDirection(), CGridBrowser::Direction::Ascending);
        QVERIFY(heading->isSortIndicatorShown());
        QCOMPARE(heading->sortIndicatorOrder(), Qt::AscendingOrder);
        QCOMPARE(Shown(0), QStringLiteral("0"));  // half 0: lines 0 and 1, in stored order
        QCOMPARE(Shown(1), QStringLiteral("1"));
        QCOMPARE(Shown(m_model->LineCount() - 1, 2), QString());  // blanks last

        heading->sectionClicked(2);
        QCOMPARE(heading->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(Shown(0), QStringLiteral("9998"));  // half 4999: line 9998 (9999 is blank)
        QCOMPARE(Shown(m_model->LineCount() - 1, 2), QString());

        heading->sectionClicked(2);
        QVERIFY(!heading->isSortIndicatorShown());
        QVERIFY(!m_model->HasLineOrder());
        QCOMPARE(Shown(0), QStringLiteral("0"));
    }

    void sortAndFilterKeepTheSelectionAndCurrentLineOnTheirRecords()
    {
        // Current line 5005 and a selection far from the top, in a table ten windows long.
        m_grid->ScrollToLine(5000);
        const auto at = [&](size_t line, int column) { return m_model->index(static_cast<int>(line - m_model->WindowFirst()), column); };
        m_grid->selectionModel()->setCurrentIndex(at(5005, 1), QItemSelectionModel::NoUpdate);
        m_grid->selectionModel()->select(QItemSelection(at(4990, 0), at(4991, 1)), QItemSelectionModel::Select);
        const QStringList selected = SelectedN();
        QCOMPARE(selected, (QStringList{"4990:0", "4990:1", "4991:0", "4991:1"}));

        QVERIFY(m_browser->SortBy(0, CGridBrowser::Direction::Descending));
        QCOMPARE(Shown(0), QStringLiteral("9999"));
        QCOMPARE(CurrentN(), QStringLiteral("5005"));
        QCOMPARE(m_grid->currentIndex().column(), 1);
        QCOMPARE(SelectedN(), selected);

        // A filter that hides the current line; clearing it brings the line back as current.
        QVERIFY(m_browser->SetFilter(QStringLiteral("item 1")));
        QVERIFY(m_model->LineCount() < kLines);
        for (size_t line = 0; line < m_model->LineCount(); line += 97)
            QVERIFY(Shown(line, 1).contains(QStringLiteral("item 1")));
        const QString filteredCurrent = CurrentN();
        QVERIFY(m_browser->SetFilter(QString()));
        QCOMPARE(m_model->LineCount(), kLines);
        QCOMPARE(CurrentN(), filteredCurrent.isEmpty() ? QStringLiteral("5005") : filteredCurrent);
        QCOMPARE(Shown(0), QStringLiteral("9999"));  // still sorted

        // One column only: "n" holding "77".
        QVERIFY(m_browser->SetFilter(QStringLiteral("77"), 0));
        for (size_t line = 0; line < m_model->LineCount(); ++line)
            QVERIFY(Shown(line).contains(QStringLiteral("77")));
    }

    void findMovesToTheNextCellAndWraps()
    {
        m_grid->ScrollToLine(9990);
        m_grid->selectionModel()->setCurrentIndex(m_model->index(static_cast<int>(9990 - m_model->WindowFirst()), 0),
                                                  QItemSelectionModel::NoUpdate);
        // "item 0" is line 0's name only: after line 9990 the search wraps to the top.
        QVERIFY(m_browser->FindNext(QStringLiteral("ITEM 0")));
        QVERIFY(m_browser->WrappedLastFind());
        QCOMPARE(CurrentN(), QStringLiteral("0"));
        QCOMPARE(m_grid->currentIndex().column(), 1);
        QVERIFY(m_grid->selectionModel()->isSelected(m_grid->currentIndex()));
        QVERIFY(m_browser->FindNext(QStringLiteral("9999")));
        QVERIFY(!m_browser->WrappedLastFind());
        QVERIFY(m_grid->currentIndex().data().toString().contains(QStringLiteral("9999")));
        QVERIFY(CurrentN().toInt() > 0);
        QVERIFY(m_browser->FindNext(QStringLiteral("item 0"), true));  // backwards from the end
        QCOMPARE(CurrentN(), QStringLiteral("0"));
        QVERIFY(!m_browser->FindNext(QStringLiteral("nowhere")));
    }

    void largeCopyAsksAndCanSaveInstead()
    {
        const qint64 limit = LargeCopyLimit();
        LargeCopyLimit() = 1000;
        int saved = 0;
        SetLargeCopyHandler(m_grid, [&] { ++saved; });
        qint64 asked = 0;
        LargeCopyQuestionHook() = [&](qint64 bytes) {
            asked = bytes;
            return LargeCopyAnswer::SaveInstead;
        };
        m_grid->selectAll();
        QApplication::clipboard()->setText(QStringLiteral("before"));
        CopyGridCells(*m_grid, CopyHeadings::WholeLines);
        QVERIFY(asked > 1000);
        QCOMPARE(saved, 1);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
        // A small selection copies without asking.
        asked = 0;
        m_grid->selectionModel()->select(m_model->index(0, 0), QItemSelectionModel::ClearAndSelect);
        CopyGridCells(*m_grid, CopyHeadings::WholeLines);
        QCOMPARE(asked, qint64{0});
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("0\n"));
        LargeCopyQuestionHook() = {};
        LargeCopyLimit() = limit;
    }

    // ---- in the main window ----

    void frameSortsFiltersAndSavesTheShownLines()
    {
        CMainFrame frame;
        frame.show();
        const QString path = TestFile("testV2007.accdb");
        QVERIFY(ScanThroughDialog(frame, path));
        QCOMPARE(CMainFrame::RecentFiles().value(0), QFileInfo(path).absoluteFilePath());
        QCOMPARE(frame.StatusInfo()->FileLabel()->text(), QStringLiteral("testV2007.accdb"));
        const TreeItem table = FindTagged(frame, u"Table1", NodeTable);
        ClickLabel(frame, table);
        frame.WaitForWorker();
        CRecordModel* model = frame.RecordModel();
        QCOMPARE(model->LineCount(), size_t{2});
        // Numbers right-aligned, texts not; the line numbers in the vertical heading.
        QCOMPARE(model->index(0, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignRight | Qt::AlignVCenter);
        QVERIFY(!model->index(0, 0).data(Qt::TextAlignmentRole).isValid());
        QVERIFY(frame.RecordGrid()->verticalHeader()->isVisible());
        QCOMPARE(model->headerData(1, Qt::Vertical, Qt::DisplayRole).toInt(), 2);

        // Column "D" (numbers 0 and 222) descending: the second line first.
        frame.GridBrowser()->SortBy(3, CGridBrowser::Direction::Descending);
        QCOMPARE(model->index(0, 3).data().toString(), QStringLiteral("222"));
        frame.RecordGrid()->selectionModel()->setCurrentIndex(model->index(0, 0), QItemSelectionModel::ClearAndSelect);
        frame.StatusInfo()->Refresh();
        QCOMPARE(frame.StatusInfo()->RecordLabel()->text(), QStringLiteral("Record 1 of 2"));
        QCOMPARE(frame.StatusInfo()->SelectionLabel()->text(), QStringLiteral("1 cell selected"));

        // The filter field (after its pause): caption and status bar count the lines kept.
        frame.GridBar()->FilterEdit()->setText(QStringLiteral("HIJ"));
        QTRY_COMPARE(model->LineCount(), size_t{1});
        QVERIFY(frame.CaptionBar()->text().endsWith(QStringLiteral("1 of 2 records")));
        frame.StatusInfo()->Refresh();
        QCOMPARE(frame.StatusInfo()->FilterLabel()->text(), QStringLiteral("1 of 2 records"));

        // "Save Table As...": the lines shown, as the command line writes them.
        QTemporaryDir dir;
        const QString csv = dir.filePath(QStringLiteral("t.csv"));
        QVERIFY(frame.SaveShownTable(csv));
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()),
                 QStringLiteral("\"A\",\"B\",\"C\",\"D\",\"E\",\"F\",\"G\",\"H\",\"I\",\"Status\"\n"
                                "\"abcdefg\",\"hijklmnop\",\"2\",\"222\",\"333333333\",\"444.555000\",\"09/21/1974\",\"3.5000\",\"True\",\"\"\n"));
        frame.GridBar()->FilterEdit()->clear();
        QTRY_COMPARE(model->LineCount(), size_t{2});
        QVERIFY(!frame.CaptionBar()->text().contains(QStringLiteral("records")));
    }

    void stopEndsASortOnTheWorker()
    {
        CMainFrame frame;
        frame.show();
        QVERIFY(ScanThroughDialog(frame, TestFile("testV2007.accdb")));
        ClickLabel(frame, FindTagged(frame, u"Table1", NodeTable));
        frame.WaitForWorker();
        // A long table of lines handed over directly, sorted on the worker.
        frame.RecordModel()->DeleteAllLines();
        frame.RecordModel()->AppendLines(TestLines(300000));
        frame.GridBrowser()->SetWorkerThreshold(0);
        m_env.yesNoAnswer = MsgResult::Yes;
        bool stopped = false;
        connect(frame.ProgressBar(), &QProgressBar::valueChanged, &frame, [&] {
            if (!stopped && frame.Core().IsRunning() != 0) {
                stopped = true;
                frame.OnStopCommand();
            }
        });
        QVERIFY(frame.GridBrowser()->SortBy(1, CGridBrowser::Direction::Ascending));
        QVERIFY(frame.GridBrowser()->Working());
        frame.WaitForWorker();
        QCoreApplication::processEvents();
        QVERIFY(stopped);
        QVERIFY(!frame.GridBrowser()->Working());
        QVERIFY(!frame.RecordModel()->HasLineOrder());
        QCOMPARE(frame.GridBrowser()->SortDirection(), CGridBrowser::Direction::Stored);
        QVERIFY(m_env.HasMessage(QStringLiteral("Are you sure to stop the running process?")));
        // Unstopped, the worker's sort shows.
        stopped = true;
        QVERIFY(frame.GridBrowser()->SortBy(0, CGridBrowser::Direction::Descending));
        frame.WaitForWorker();
        QCoreApplication::processEvents();
        QCOMPARE(frame.RecordModel()->index(0, 0).data().toString(), QStringLiteral("299999"));
    }

    void keysOfTheWindowAndTheFolderList()
    {
        CMainFrame frame;
        frame.show();
        frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        // F1: the help page; without a browser, a message says where it is.
        QTest::keyClick(&frame, Qt::Key_F1);
        QCOMPARE(m_env.openedUrls.size(), size_t{1});
        AppServices::UrlHook() = [](const QUrl&) { return false; };
        QTest::keyClick(&frame, Qt::Key_F1);
        QVERIFY(m_env.MessageTexts().constLast().contains(QStringLiteral("help/index.html")));
        m_env.Reset();

        QVERIFY(ScanThroughDialog(frame, TestFile("testV2007.accdb")));
        CFolderTree* tree = frame.Tree();
        const TreeItem table1 = FindTagged(frame, u"Table1", NodeTable);
        const TreeItem table2 = FindTagged(frame, u"Table2", NodeTable);
        QVERIFY(table1 != TREE_ROOT && table2 != TREE_ROOT);
        // Enter loads the current item.
        tree->setFocus();
        tree->setCurrentItem(tree->ItemOf(table1));
        QTest::keyClick(tree, Qt::Key_Return);
        frame.WaitForWorker();
        QVERIFY(frame.CaptionBar()->text().startsWith(QStringLiteral("Table1")));
        // An item that the arrow keys rest on loads after the pause (a setting, on by default) ...
        QTest::keyClick(tree, Qt::Key_Up);
        const QString above = tree->currentItem()->text(0);
        QVERIFY(above != QStringLiteral("Table1"));
        QTRY_VERIFY(frame.CaptionBar()->text().startsWith(above));
        frame.WaitForWorker();
        // ... and not when the setting is off.
        QSettings().setValue(QStringLiteral("DelayedTreeLoad"), false);
        QTest::keyClick(tree, Qt::Key_Down);
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("Table1"));
        QTest::qWait(500);
        QVERIFY(frame.CaptionBar()->text().startsWith(above));
        // F5 loads the current item again; the window's keys are all there.
        frame.ReloadCurrentItem();
        frame.WaitForWorker();
        QVERIFY(frame.CaptionBar()->text().startsWith(QStringLiteral("Table1")));
        QSettings().remove(QStringLiteral("DelayedTreeLoad"));
        QStringList keys;
        for (const QShortcut* shortcut : frame.findChildren<QShortcut*>())
            keys << shortcut->key().toString();
        for (const char* expected : {"Ctrl+O", "F1", "Ctrl+Q", "F5", "Ctrl+L", "Ctrl+F", "F3", "Shift+F3", "Ctrl+Shift+C"})
            QVERIFY2(keys.contains(QString::fromLatin1(expected)), expected);
    }

    void recentFilesKeepEightAndDropMissingOnes()
    {
        QSettings().remove(QStringLiteral("RecentFiles"));
        QTemporaryDir dir;
        for (int i = 0; i < 10; ++i) {
            QFile file(dir.filePath(QStringLiteral("f%1.mdb").arg(i)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            CMainFrame::AddRecentFile(file.fileName());
        }
        QStringList files = CMainFrame::RecentFiles();
        QCOMPARE(files.size(), 8);
        QCOMPARE(QFileInfo(files.first()).fileName(), QStringLiteral("f9.mdb"));
        QCOMPARE(QFileInfo(files.last()).fileName(), QStringLiteral("f2.mdb"));
        CMainFrame::AddRecentFile(files.last());  // opened again: to the top
        QCOMPARE(QFileInfo(CMainFrame::RecentFiles().first()).fileName(), QStringLiteral("f2.mdb"));

        CMainFrame frame;
        QStringList entries;
        for (QAction* action : frame.Ribbon()->ApplicationMenu()->actions())
            if (action->property("recentFile").isValid())
                entries << action->text();
        QCOMPARE(entries.size(), 8);
        QCOMPARE(entries.first(), QStringLiteral("&1 f2.mdb"));
        QFile::remove(dir.filePath(QStringLiteral("f9.mdb")));
        frame.OpenRecentFile(dir.filePath(QStringLiteral("f9.mdb")));
        QVERIFY(m_env.MessageTexts().constLast().contains(QStringLiteral("no longer exists")));
        QCOMPARE(CMainFrame::RecentFiles().size(), 7);
        QSettings().remove(QStringLiteral("RecentFiles"));
    }
};

QTEST_MAIN(TestDataBrowser)
#include "test_data_browser.moc"
