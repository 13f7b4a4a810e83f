// What a desktop user expects besides the commands: a database file dropped on the window, the
// grid and the query text copied to the clipboard, the window's layout and the last folder
// kept between runs, and the help page found beside the program or under its prefix.

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDockWidget>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <QToolButton>

#include "app/AppServices.h"
#include "tests/app/AppTestSupport.h"
#include "app/AppTexts.h"
#include "app/FolderTree.h"
#include "app/GridClipboard.h"
#include "app/MainFrame.h"
#include "app/RecordGrid.h"
#include "app/RibbonBar.h"
#include "app/ScanOptionsDialog.h"

namespace {

QMimeData* FilesData(const QStringList& urls)
{
    auto* data = new QMimeData;
    QList<QUrl> list;
    for (const QString& u : urls)
        list << QUrl(u);
    data->setUrls(list);
    return data;
}

// Sends a drag entering the window's middle and, if it was accepted, the drop; returns whether
// the window took the drag.
bool DragAndDrop(CMainFrame& frame, QMimeData* data)
{
    const QPointF middle(frame.width() / 2.0, frame.height() / 2.0);
    QDragEnterEvent enter(middle.toPoint(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&frame, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(middle, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&frame, &drop);
    return drop.isAccepted();
}

// The expected clipboard text of whole lines, put together from the headings and cells that
// the headless run of the same file shows (tab between cells, a line feed after each line).
QString TsvOf(const QStringList& headings, const std::vector<QStringList>& lines)
{
    QString text = headings.join(QLatin1Char('\t')) + QLatin1Char('\n');
    for (const QStringList& line : lines)
        text += line.join(QLatin1Char('\t')) + QLatin1Char('\n');
    return text;
}

void CopyWithKeys(QWidget* widget)
{
    widget->setFocus();
    QApplication::clipboard()->clear();
    QTest::keyClick(widget, Qt::Key_C, Qt::ControlModifier);
}

}  // namespace

class TestAppComforts : public QObject {
    Q_OBJECT

private:
    CAppTestEnvironment m_env;
    std::unique_ptr<CMainFrame> m_frame;

private slots:
    void init()
    {
        m_env.Reset();
        QSettings settings;
        for (const QString& key : {AppText::WindowGeometryKey, AppText::WindowStateKey, AppText::LastFolderKey})
            settings.remove(key);
        m_frame = std::make_unique<CMainFrame>();
        m_frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
    }

    void cleanup() { m_frame.reset(); }

    void droppedPathIsTheOneLocalAccessFile_data()
    {
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QString>("path");
        QTest::newRow(".mdb") << QStringList{"file:///data/sales.mdb"} << "/data/sales.mdb";
        QTest::newRow(".accdb, capitals") << QStringList{"file:///data/Sales.ACCDB"} << "/data/Sales.ACCDB";
        QTest::newRow("blank in the name") << QStringList{"file:///data/my%20sales.mdb"} << "/data/my sales.mdb";
        QTest::newRow("not an Access file") << QStringList{"file:///data/sales.txt"} << "";
        QTest::newRow("no extension") << QStringList{"file:///data/sales"} << "";
        QTest::newRow("two files") << QStringList{"file:///data/a.mdb", "file:///data/b.mdb"} << "";
        QTest::newRow("remote") << QStringList{"https://example.org/sales.mdb"} << "";
    }

    void droppedPathIsTheOneLocalAccessFile()
    {
        QFETCH(QStringList, urls);
        QFETCH(QString, path);
        std::unique_ptr<QMimeData> data(FilesData(urls));
        QCOMPARE(CMainFrame::DroppedDatabasePath(data.get()), path);
    }

    void dropOpensTheScanOptionsDialogWithThePath()
    {
        // The window itself takes the drops: none of the panes keeps them for itself.
        for (QWidget* pane : {static_cast<QWidget*>(m_frame->RecordGrid()), static_cast<QWidget*>(m_frame->QueryTextBox()),
                              static_cast<QWidget*>(m_frame->Tree()), static_cast<QWidget*>(m_frame->LogList())})
            QVERIFY2(!pane->acceptDrops(), qPrintable(pane->objectName()));

        const QString path = TestFile("indexTestV2000.mdb");
        QString shownPath;
        bool dialogShown = false;
        std::unique_ptr<QMimeData> data(FilesData({QUrl::fromLocalFile(path).toString()}));
        QVERIFY(DragAndDrop(*m_frame, data.get()));
        // The dialog opens once the drop has returned.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        WithNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<CScanOptionsDialog*>(modal);
            QVERIFY(dialog != nullptr);
            dialogShown = true;
            shownPath = dialog->PathEdit()->text();
            QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
        });
        QTRY_VERIFY(dialogShown);
        QCOMPARE(shownPath, path);
        // OK scans the dropped file as the Open command does.
        m_frame->WaitForWorker();
        QVERIFY(m_env.HasMessage(QStringLiteral("Scanning process completed for the selected file.")));
        QCOMPARE(m_frame->LogList()->item(0)->text(), path + QStringLiteral(" File is selected for recovery...."));
    }

    void dropIsRefusedWhileWorkRuns()
    {
        const QString path = TestFile("indexTestV2000.mdb");
        std::unique_ptr<QMimeData> data(FilesData({QUrl::fromLocalFile(path).toString()}));
        m_frame->Core().SetRunning(1);
        QVERIFY(!DragAndDrop(*m_frame, data.get()));
        // Even a drop that arrives without its drag entering first does nothing.
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_frame.get(), &drop);
        // An accepted drop opens the dialog from the event loop: once work queued after the
        // drop has run, the dialog would be open.
        bool queuedRan = false;
        QTimer::singleShot(0, [&] { queuedRan = true; });
        QTRY_VERIFY(queuedRan);
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
        QVERIFY(m_env.messages.empty());
        m_frame->Core().SetRunning(0);

        // A file that is not an Access file is refused too.
        std::unique_ptr<QMimeData> text(FilesData({QUrl::fromLocalFile(QDir::temp().filePath("notes.txt")).toString()}));
        QVERIFY(!DragAndDrop(*m_frame, text.get()));
    }

    void copyPutsTheSelectedLinesWithHeadingsOnTheClipboard()
    {
        const QString path = TestFile("indexTestV2000.mdb");
        const CHeadlessSnapshot expected = RunHeadless(path, 0, u"Table1", NodeTable);
        QVERIFY(expected.lines.size() >= 3);
        QVERIFY(ScanThroughDialog(*m_frame, path));
        const TreeItem table = FindTagged(*m_frame, u"Table1", NodeTable);
        QVERIFY(table != TREE_ROOT);
        ClickLabel(*m_frame, table);
        m_frame->WaitForWorker();

        QTableView* view = m_frame->RecordGrid();
        // Lines 0 and 2 picked one by one: two lines, in the grid's order.
        view->selectionModel()->clearSelection();
        const auto rows = QItemSelectionModel::Select | QItemSelectionModel::Rows;
        view->selectionModel()->select(view->model()->index(2, 0), rows);
        view->selectionModel()->select(view->model()->index(0, 0), rows);
        CopyWithKeys(view);
        QCOMPARE(QApplication::clipboard()->text(), TsvOf(expected.headings, {expected.lines[0], expected.lines[2]}));

        // Ctrl+A, then Ctrl+C: every line.
        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(view->selectionModel()->selectedRows().size(), static_cast<int>(expected.lines.size()));
        CopyWithKeys(view);
        QCOMPARE(QApplication::clipboard()->text(), TsvOf(expected.headings, expected.lines));
    }

    void copiedCellsAreQuotedWhereTheyHoldTabsBreaksOrQuotes_data()
    {
        // A field that holds a tab, a line break or a double quote goes in double quotes with
        // its quotes doubled, the form that spreadsheets paste back into one cell.
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << "Alpha 1" << "Alpha 1";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("tab") << "a\tb" << "\"a\tb\"";
        QTest::newRow("line feed") << "two\nlines" << "\"two\nlines\"";
        QTest::newRow("carriage return") << "two\r\nlines" << "\"two\r\nlines\"";
        QTest::newRow("quote") << "say \"hi\"" << "\"say \"\"hi\"\"\"";
    }

    void copiedCellsAreQuotedWhereTheyHoldTabsBreaksOrQuotes()
    {
        QFETCH(QString, cell);
        QFETCH(QString, field);
        QStandardItemModel model(1, 2);
        model.setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Note")});
        model.setItem(0, 0, new QStandardItem(QStringLiteral("x")));
        model.setItem(0, 1, new QStandardItem(cell));
        QTableView view;
        view.setModel(&model);
        new CGridCopyFilter(&view);
        view.show();
        view.selectAll();
        CopyWithKeys(&view);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Name\tNote\nx\t") + field + QLatin1Char('\n'));
    }

    void copyOfABlockTakesItsColumnsOnly()
    {
        // Cells selected as blocks (not whole lines): the columns that hold a selected cell, the
        // cells outside the selection left empty, no headings (Ctrl+Shift+C adds them).
        QStandardItemModel model(3, 3);
        model.setHorizontalHeaderLabels({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                model.setItem(r, c, new QStandardItem(QStringLiteral("%1%2").arg(QChar(u'a' + c)).arg(r)));
        QTableView view;
        view.setModel(&model);
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        new CGridCopyFilter(&view);
        view.show();
        view.selectionModel()->select(QItemSelection(model.index(0, 1), model.index(1, 2)), QItemSelectionModel::Select);
        CopyWithKeys(&view);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("b0\tc0\nb1\tc1\n"));
        QCOMPARE(SelectedCellsAsTsv(view, CopyHeadings::Always), QStringLiteral("B\tC\nb0\tc0\nb1\tc1\n"));
        view.selectionModel()->select(model.index(2, 0), QItemSelectionModel::Select);
        CopyWithKeys(&view);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("\tb0\tc0\n\tb1\tc1\na2\t\t\n"));
        QCOMPARE(SelectedCellsAsTsv(view, CopyHeadings::Always), QStringLiteral("A\tB\tC\n\tb0\tc0\n\tb1\tc1\na2\t\t\n"));
        // Nothing selected: the clipboard is left as it was.
        view.clearSelection();
        QApplication::clipboard()->setText(QStringLiteral("before"));
        view.setFocus();
        QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
    }

    void queryTextIsSelectableAndCopyable()
    {
        const QString path = TestFile("queryTestV2000.mdb");
        const CHeadlessSnapshot expected = RunHeadless(path, 0, u"SelectQuery", NodeQuery);
        QVERIFY(!expected.queryText.isEmpty());
        QVERIFY(ScanThroughDialog(*m_frame, path));
        const TreeItem query = FindTagged(*m_frame, u"SelectQuery", NodeQuery);
        QVERIFY(query != TREE_ROOT);
        ClickLabel(*m_frame, query);

        QPlainTextEdit* box = m_frame->QueryTextBox();
        QVERIFY(box->isReadOnly());
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        CopyWithKeys(box);
        QString shown = expected.queryText;
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QCOMPARE(QApplication::clipboard()->text(), shown);
        // Keys select but never change the text.
        QTest::keyClick(box, Qt::Key_X, Qt::ControlModifier);
        QTest::keyClicks(box, QStringLiteral("typed"));
        QCOMPARE(box->toPlainText(), shown);
    }

    void browseOpensInTheFolderOfTheLastFile()
    {
        QCOMPARE(CScanOptionsDialog::LastFolder(), QString());
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("copy.mdb"));
        QVERIFY(QFile::copy(TestFile("indexTestV2000.mdb"), path));
        QVERIFY2(ScanThroughDialog(*m_frame, path), qPrintable(m_env.MessageTexts().join(QLatin1Char('|'))));
        const QString expectedFolder = QFileInfo(folder.path()).absoluteFilePath();
        QCOMPARE(CScanOptionsDialog::LastFolder(), expectedFolder);

        QString browseFolder;
        QString pathShown = QStringLiteral("unset");
        WithNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<CScanOptionsDialog*>(modal);
            QVERIFY(dialog != nullptr);
            pathShown = dialog->PathEdit()->text();
            WithNextModal([&](QWidget* browse) {
                auto* files = qobject_cast<QFileDialog*>(browse);
                QVERIFY(files != nullptr);
                browseFolder = files->directory().absolutePath();
            });
            QTest::mouseClick(dialog->BrowseButton(), Qt::LeftButton);
            QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
        });
        QTest::mouseClick(m_frame->Ribbon()->OpenButton(), Qt::LeftButton);
        QCOMPARE(browseFolder, expectedFolder);
        // The dialog itself still starts empty.
        QCOMPARE(pathShown, QString());
    }

    void windowIconIsTheInstalledIconsSizes()
    {
        // The window shows the picture that the icon theme gets: the PNGs of 16 to 256 pixels.
        QList<QSize> sizes = m_frame->windowIcon().availableSizes();
        std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
        QCOMPARE(sizes, (QList<QSize>{{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}}));
        const QImage large = m_frame->windowIcon().pixmap(QSize(256, 256)).toImage();
        QCOMPARE(large.size(), QSize(256, 256));
        QVERIFY(large.pixelColor(128, 128).alpha() == 255);  // the disc is opaque
        QVERIFY(large.pixelColor(0, 0).alpha() == 0);        // its corners are not
    }

    void helpPageIsFoundBesideTheProgramOrUnderItsPrefix()
    {
        QTemporaryDir root;
        // An installed program: PREFIX/bin/pagelens and PREFIX/share/pagelens/help/index.html.
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("usr/bin")));
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("usr/share/pagelens/help")));
        const QString installed = root.filePath(QStringLiteral("usr/share/pagelens/help/index.html"));
        QFile page(installed);
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.close();
        QCOMPARE(AppServices::HelpPageFor(root.filePath(QStringLiteral("usr/bin"))), installed);

        // A build tree: the page sits in help/ beside the program.
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("build/app/help")));
        const QString beside = root.filePath(QStringLiteral("build/app/help/index.html"));
        QVERIFY(QFile::copy(installed, beside));
        QCOMPARE(AppServices::HelpPageFor(root.filePath(QStringLiteral("build/app"))), beside);
    }

    // Last: quitting ends the application's event loop, which the other tests' dialogs need.
    void windowLayoutIsKeptBetweenRuns()
    {
        // The first start has nothing to restore (it opens maximised).
        QVERIFY(!m_frame->RestoreWindowLayout());

        m_frame->showNormal();
        m_frame->resize(760, 540);
        m_frame->addDockWidget(Qt::RightDockWidgetArea, m_frame->LogPane());
        QTRY_COMPARE(m_frame->size(), QSize(760, 540));
        // Closing with Yes keeps the layout for the next run.
        m_env.yesNoAnswer = MsgResult::Yes;
        m_frame->close();
        QCOMPARE(m_frame->ExitCode(), std::optional<int>(16));
        QVERIFY(QSettings().contains(AppText::WindowGeometryKey));

        CMainFrame next;
        QVERIFY(next.RestoreWindowLayout());
        next.show();
        QVERIFY(QTest::qWaitForWindowExposed(&next));
        QTRY_COMPARE(next.size(), QSize(760, 540));
        QCOMPARE(next.dockWidgetArea(next.LogPane()), Qt::RightDockWidgetArea);
        QCOMPARE(next.dockWidgetArea(next.FolderPane()), Qt::LeftDockWidgetArea);
    }
};

QTEST_MAIN(TestAppComforts)
#include "test_app_comforts.moc"
