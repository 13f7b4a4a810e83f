// The main frame driven like a user: the ribbon, a scan through the dialog, table and query
// clicks, Stop, the refusals while busy or without a file, the log file, context menus and
// closing.

#include <QAbstractItemModel>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <algorithm>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidgetItemIterator>
#include <QToolButton>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "tests/app/AppTestSupport.h"
#include "app/AppTexts.h"
#include "app/FolderTree.h"
#include "app/MainFrame.h"
#include "app/RecordGrid.h"
#include "app/RecordModel.h"
#include "app/RibbonBar.h"

namespace {

// Turns the UTF-16 strings returned by the frame and DumpTree into QString so they can be compared
// with QtTest.
QString Q(const std::u16string& text) { return QString::fromStdU16String(text); }

// Returns the log pane's lines from top to bottom; an empty log gives an empty list.
QStringList LogOf(CMainFrame& frame)
{
    QStringList lines;
    for (int i = 0; i < frame.LogList()->count(); ++i)
        lines << frame.LogList()->item(i)->text();
    return lines;
}


}  // namespace

// Each slot gets a fresh, shown frame from init, and cleanup destroys it again, so no scan, log or
// tree state carries over from one slot to the next.
class TestAppFrame : public QObject {
    Q_OBJECT

private:
    CAppTestEnvironment m_env;
    // Held by unique_ptr so that cleanup can destroy the frame between slots and init can build a
    // new one.
    std::unique_ptr<CMainFrame> m_frame;

private slots:
    void init()
    {
        m_env.Reset();
        m_frame = std::make_unique<CMainFrame>();
        m_frame->show();
        // Waiting until the frame is exposed lets mouse clicks and geometry-based positions such
        // as check-box rectangles reach real on-screen widgets.
        QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
    }

    void cleanup() { m_frame.reset(); }

    void ribbonHoldsTheFiveButtonsAndStopFollowsTheRunningFlag()
    {
        CRibbonBar* ribbon = m_frame->Ribbon();
        // Only the tool buttons inside the panel container are listed, in findChildren order; the
        // application button lies outside it and is checked on its own.
        const QList<QToolButton*> buttons =
            ribbon->findChild<QWidget*>(QStringLiteral("ribbonPanelButtons"))->findChildren<QToolButton*>();
        QStringList labels, tips;
        for (QToolButton* b : buttons) {
            labels << b->text();
            tips << b->toolTip();
        }
        QCOMPARE(labels, (QStringList{"Open", "Stop", "Log", "Help", "About"}));
        QCOMPARE(tips, (QStringList{"Select file to recover.", "Stop the process.",
                                    "Save log file for the recovery process.", "Help", "About"}));
        QCOMPARE(ribbon->ApplicationButton()->toolTip(), QStringLiteral("Veltra Pagelens v20.0"));
        QCOMPARE(ribbon->findChild<QLabel*>(QStringLiteral("ribbonPanelName"))->text(), QStringLiteral("Veltrane Pagelens"));
        QCOMPARE(m_frame->windowTitle(), QStringLiteral("Veltrane Pagelens v20.0"));
        QCOMPARE(m_frame->StatusPane()->text(), QStringLiteral("Veltrane Pagelens v20.0"));
        QCOMPARE(m_frame->CaptionBar()->text(), QStringLiteral("Veltrane Pagelens"));
        QCOMPARE(m_frame->FolderPane()->windowTitle(), QStringLiteral("Folder List"));
        QCOMPARE(m_frame->FolderPane()->allowedAreas(), Qt::LeftDockWidgetArea);
        QCOMPARE(m_frame->LogPane()->windowTitle(), QStringLiteral(" "));
        QVERIFY(!m_frame->ProgressBar()->isVisible());

        // The Stop button follows the core's running flag only once UpdateCommandUi refreshes it;
        // setting the flag alone changes nothing on screen.
        QVERIFY(!ribbon->StopButton()->isEnabled());
        m_frame->Core().SetRunning(1);
        m_frame->UpdateCommandUi();
        QVERIFY(ribbon->StopButton()->isEnabled());
        m_frame->Core().SetRunning(0);
        m_frame->UpdateCommandUi();
        QVERIFY(!ribbon->StopButton()->isEnabled());
        // At idle the other four buttons stay enabled.
        for (QToolButton* b : {ribbon->OpenButton(), ribbon->LogButton(), ribbon->HelpButton(), ribbon->AboutButton()})
            QVERIFY(b->isEnabled());
    }

    // Each row gives a test file name and a mode index: 0 for standard, 1 for advanced, as the row
    // names say.
    void scanFillsTheTreeAsTheHeadlessRunDoes_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("mode");
        QTest::newRow("queries, standard") << "queryTestV2000.mdb" << 0;
        QTest::newRow("relationships, standard") << "indexTestV2000.mdb" << 0;
        QTest::newRow("Jet 3, advanced") << "testV1997.mdb" << 1;
    }

    void scanFillsTheTreeAsTheHeadlessRunDoes()
    {
        QFETCH(QString, file);
        QFETCH(int, mode);
        // TestFile takes a C string, hence the round trip through UTF-8.
        const QString path = TestFile(file.toUtf8().constData());
        // The headless run on the same file and mode is the reference: the frame's tree dump and
        // log must equal it line for line.
        const CHeadlessSnapshot expected = RunHeadless(path, mode);
        // More than three line breaks are required, so an almost empty reference cannot match an
        // almost empty tree by chance.
        QVERIFY(expected.tree.count(QLatin1Char('\n')) > 3);
        QVERIFY(ScanThroughDialog(*m_frame, path, mode));
        QCOMPARE(Q(DumpTree(*m_frame)), expected.tree);
        QCOMPARE(LogOf(*m_frame), expected.log);
        QVERIFY(m_env.HasMessage(QStringLiteral("Scanning process completed for the selected file.")));
        QCOMPARE(m_frame->CaptionBar()->text(), path);
        QVERIFY(!m_frame->ProgressBar()->isVisible());
        QVERIFY(!m_frame->Ribbon()->StopButton()->isEnabled());
        // Items go in as first children, with check boxes; "Tables" is expanded.
        QTreeWidgetItem* tables = m_frame->Tree()->findItems(QStringLiteral("Tables"), Qt::MatchExactly).value(0);
        QVERIFY(tables != nullptr);
        QVERIFY(tables->isExpanded());
        QCOMPARE(tables->child(0)->checkState(0), Qt::Checked);
        // Every item is ticked after a scan, the indexes drawn under a table included.
        for (QTreeWidgetItemIterator it(m_frame->Tree()); *it != nullptr; ++it)
            QVERIFY2((*it)->checkState(0) == Qt::Checked, qPrintable((*it)->text(0)));
    }

    void tableClickFillsTheGridAsTheHeadlessRunDoes()
    {
        const QString path = TestFile("indexTestV2000.mdb");
        // Asking for Table1 as a table node makes the headless run also record the headings, lines
        // and caption that a click on that node produces.
        const CHeadlessSnapshot expected = RunHeadless(path, 0, u"Table1", NodeTable);
        QVERIFY(expected.clicked);
        QVERIFY(!expected.lines.empty());
        QVERIFY(ScanThroughDialog(*m_frame, path));
        // FindTagged yields TREE_ROOT when no node carries that name and tag.
        const TreeItem table = FindTagged(*m_frame, u"Table1", NodeTable);
        QVERIFY(table != TREE_ROOT);

        // A click on the check box is not a click on the label: nothing loads.
        CFolderTree* tree = m_frame->Tree();
        QTreeWidgetItem* node = tree->ItemOf(table);
        // Clicking the centre of the check-box rectangle only toggles the tick; the caption still
        // showing the file path proves no table was loaded. The second click ticks it again,
        // leaving the tree as the scan left it.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->CheckBoxRect(node).center());
        QCOMPARE(node->checkState(0), Qt::Unchecked);
        QCOMPARE(m_frame->CaptionBar()->text(), path);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->CheckBoxRect(node).center());
        QCOMPARE(node->checkState(0), Qt::Checked);

        // Rows are loaded on the worker, so WaitForWorker must return before the model is read.
        ClickLabel(*m_frame, table);
        m_frame->WaitForWorker();
        QCOMPARE(tree->currentItem(), node);

        CRecordModel* model = m_frame->RecordModel();
        QStringList headings;
        for (int c = 0; c < model->columnCount(); ++c)
            headings << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        QCOMPARE(headings, expected.headings);
        QCOMPARE(model->rowCount(), static_cast<int>(expected.lines.size()));
        // Each row is compared cell by cell, in order, against the line at the same index in the
        // reference.
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < model->columnCount(); ++c)
                cells << model->index(r, c).data().toString();
            QCOMPARE(cells, expected.lines[static_cast<size_t>(r)]);
        }

        QCOMPARE(m_frame->RecordPane()->currentWidget(), m_frame->RecordGridPane());
        QCOMPARE(m_frame->CaptionBar()->text(), expected.caption);
        QCOMPARE(LogOf(*m_frame).mid(LogOf(*m_frame).size() - 2), expected.log.mid(expected.log.size() - 2));
        QVERIFY(m_frame->RecordGrid()->horizontalHeader()->font().bold());
        QCOMPARE(m_frame->RecordGrid()->selectionBehavior(), QAbstractItemView::SelectItems);
        QCOMPARE(m_frame->RecordGrid()->selectionMode(), QAbstractItemView::ExtendedSelection);
        QVERIFY(!m_frame->ProgressBar()->isVisible());

        // The grid reads its rows through the reader's hold on the file: choosing the same file
        // again is still accepted, and the new scan empties the grid.
        QVERIFY(ScanThroughDialog(*m_frame, path));
        QCOMPARE(model->rowCount(), 0);
    }

    void recordModelServesMoreLinesThanItCaches()
    {
        // Lines "0" ... "1999", twice the grid's cache or more: read forwards, backwards and
        // in strides, each line gives its own text.
        CRecordModel model;
        // One column, so each line holds exactly one cell, the decimal text of its number.
        model.InsertColumn(0, QStringLiteral("n"));
        CRecordLines lines;
        for (int i = 0; i < 2000; ++i) {
            lines.BeginLine();
            const std::string text = std::to_string(i);
            lines.AppendCell(std::u16string(text.begin(), text.end()));
        }
        model.AppendLines(std::move(lines));
        QCOMPARE(model.rowCount(), 2000);
        std::vector<int> order;
        for (int i = 0; i < 2000; ++i)
            order.push_back(i);
        for (int i = 1999; i >= 0; --i)
            order.push_back(i);
        // 613 shares no factor with 2000, so i times 613 mod 2000 reaches every line exactly once
        // in scattered order: 0, 613, 1226, 1839, then 452 for i of 4.
        for (int i = 0; i < 2000; ++i)
            order.push_back((i * 613) % 2000);
        for (const int line : order)
            QCOMPARE(model.index(line, 0).data().toString(), QString::number(line));
        // Column 1 does not exist, so the index is invalid and its data converts to an empty
        // string.
        QCOMPARE(model.index(0, 1).data().toString(), QString());
    }

    void queryClickShowsTheRebuiltSql()
    {
        const QString path = TestFile("queryTestV2000.mdb");
        // With SelectQuery clicked as a query node, the headless run records the rebuilt SQL text.
        const CHeadlessSnapshot expected = RunHeadless(path, 0, u"SelectQuery", NodeQuery);
        QVERIFY(!expected.queryText.isEmpty());
        QVERIFY(ScanThroughDialog(*m_frame, path));
        const TreeItem query = FindTagged(*m_frame, u"SelectQuery", NodeQuery);
        QVERIFY(query != TREE_ROOT);
        ClickLabel(*m_frame, query);

        QCOMPARE(Q(m_frame->QueryText()), expected.queryText);
        // The reference may hold CRLF line breaks; the text box shows them as single line feeds,
        // while QueryText keeps the text as the reference has it.
        QString shown = expected.queryText;
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QCOMPARE(m_frame->QueryTextBox()->toPlainText(), shown);
        QVERIFY(m_frame->QueryTextBox()->isReadOnly());
        QCOMPARE(m_frame->QueryTextBox()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(m_frame->RecordPane()->currentWidget(), static_cast<QWidget*>(m_frame->QueryTextBox()));
        QCOMPARE(m_frame->CaptionBar()->text(), QStringLiteral("SelectQuery"));
    }

    // Stop is pressed in the middle of a scan, and while the stopped worker has not yet returned,
    // Open, Log, a tree click and closing are each refused.
    void stopDuringAScanAndTheRefusalsWhileBusy()
    {
        const QString path = TestFile("indexTestV2000.mdb");
        const CHeadlessSnapshot full = RunHeadless(path);
        QStringList busyMessages;
        bool stopWasEnabled = false;
        bool stopped = false;
        // The scan worker waits while the user-interface thread appends its first option line:
        // the moment to act as the user would in the middle of a scan.
        connect(m_frame->LogList()->model(), &QAbstractItemModel::rowsInserted, this, [&] {
            if (stopped || !LogOf(*m_frame).contains(QStringLiteral("Standard Mode selected to scan the corrupt file.")))
                return;
            stopped = true;
            m_frame->UpdateCommandUi();
            stopWasEnabled = m_frame->Ribbon()->StopButton()->isEnabled();
            // Stop raises the confirmation question checked after the scan; UpdateCommandUi runs
            // again so the buttons reflect the stop request.
            QTest::mouseClick(m_frame->Ribbon()->StopButton(), Qt::LeftButton);
            m_frame->UpdateCommandUi();
            // Stopped but not yet returned: every command still refuses.
            const size_t before = m_env.messages.size();
            QTest::mouseClick(m_frame->Ribbon()->OpenButton(), Qt::LeftButton);
            QTest::mouseClick(m_frame->Ribbon()->LogButton(), Qt::LeftButton);
            // The first top-level node exists already, since the scan has added it by this point.
            const TreeItem tables = m_frame->Tree()->Children(TREE_ROOT).at(0);
            ClickLabel(*m_frame, tables);
            m_frame->close();
            for (size_t i = before; i < m_env.messages.size(); ++i)
                busyMessages << m_env.messages[i].text;
        });
        QVERIFY(ScanThroughDialog(*m_frame, path));
        QVERIFY(stopped);
        QVERIFY(stopWasEnabled);
        QVERIFY(m_env.HasMessage(QStringLiteral("Are you sure to stop the running process?")));
        const QString busy = QStringLiteral("Please stop the running process to continue the next process.");
        // Three identical refusals for Open, Log and the tree click, then the refusal to close, in
        // the order the actions were made.
        QCOMPARE(busyMessages, (QStringList{busy, busy, busy,
                                            QStringLiteral("Please stop the running process to close the application.")}));
        QVERIFY(m_frame->isVisible());

        // The stopped run still goes through its last steps.
        const QStringList log = LogOf(*m_frame);
        QCOMPARE(log.mid(log.size() - 3), (QStringList{"Listing Queries...", "Listing relationships...",
                                                       "Scanning process completed for the selected file."}));
        QVERIFY(m_env.HasMessage(QStringLiteral("Scanning process completed for the selected file.")));
        // The stopped scan lists fewer nodes, so its dump is shorter than that of the full run.
        QVERIFY(Q(DumpTree(*m_frame)).size() < full.tree.size());
        QVERIFY(!m_frame->Ribbon()->StopButton()->isEnabled());
        QVERIFY(!m_frame->ProgressBar()->isVisible());
    }

    void withoutAFileOpenAndLogRefuse()
    {
        QTest::mouseClick(m_frame->Ribbon()->LogButton(), Qt::LeftButton);
        QCOMPARE(m_env.MessageTexts(), QStringList{"Please select file to recover data."});

        m_env.Reset();
        // Closing the dialog counts as a cancel and gives the same message as the Cancel button.
        WithNextModal([](QWidget* dialog) { dialog->close(); });
        QTest::mouseClick(m_frame->Ribbon()->OpenButton(), Qt::LeftButton);
        QCOMPARE(m_env.MessageTexts(), QStringList{"Please select corrupt file to continue repair process."});

        m_env.Reset();
        // An empty path is refused first, then the dialog is cancelled, in that order, and the
        // tree stays empty.
        QVERIFY(!ScanThroughDialog(*m_frame, QString()));
        QCOMPARE(m_env.MessageTexts(), (QStringList{"Please select valid file path to continue the recovery process.",
                                                    "Please select corrupt file to continue repair process."}));
        QCOMPARE(m_frame->Tree()->topLevelItemCount(), 0);
        // Every message here is informational with an OK button only.
        for (const auto& m : m_env.messages) {
            QCOMPARE(m.icon, MsgIcon::Information);
            QCOMPARE(m.buttons, MsgButtons::Ok);
        }
    }

    // Each path that cannot be scanned yields its own message and, for a failed open, one log line
    // with the system's error text.
    void openErrorsNameTheirCause()
    {
        QTemporaryDir dir;
        // A socket cannot be opened as a file (the system says ENXIO), whoever asks.
        const QString socketPath = dir.filePath(QStringLiteral("db.mdb"));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // address is zero-filled and at most size minus one bytes are copied, so sun_path stays
        // terminated; a longer path would be cut short.
        std::strncpy(address.sun_path, socketPath.toLocal8Bit().constData(), sizeof address.sun_path - 1);
        // bind creates the socket file at that path, so the path exists but is not a regular file.
        QVERIFY(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
        // A file without read rights, which only an ordinary user is refused.
        const QString lockedOut = dir.filePath(QStringLiteral("no rights.mdb"));
        QVERIFY(QFile::copy(TestFile("testV1997.mdb"), lockedOut));
        // Mode 0 clears every permission bit on the copy.
        QVERIFY(::chmod(lockedOut.toLocal8Bit().constData(), 0) == 0);

        struct Case {
            QString path;
            QString message;
            QString logLine;  // empty: the log gets no line
        };
        // A directory is refused as an invalid path and logs nothing; the socket fails to open and
        // logs the system's error text.
        std::vector<Case> cases = {
            {dir.path(), QStringLiteral("Please select valid file path to continue the recovery process."), {}},
            {socketPath, QStringLiteral("File is in used by other process."),
             QStringLiteral("Cannot open ") + socketPath + QStringLiteral(": No such device or address")},
        };
        // A root effective user reads files regardless of permission bits, so that case is added
        // only for other users.
        if (::geteuid() != 0)
            cases.push_back({lockedOut, QStringLiteral("File is in used by other process."),
                             QStringLiteral("Cannot open ") + lockedOut + QStringLiteral(": Permission denied")});
        for (const Case& c : cases) {
            m_env.Reset();
            // Only the log lines added by this case are compared, taken from the count saved here.
            const QStringList before = LogOf(*m_frame);
            QVERIFY(!ScanThroughDialog(*m_frame, c.path));
            QCOMPARE(m_env.MessageTexts(),
                     (QStringList{c.message, QStringLiteral("Please select corrupt file to continue repair process.")}));
            const QStringList added = LogOf(*m_frame).mid(before.size());
            QCOMPARE(added, c.logLine.isEmpty() ? QStringList{} : QStringList{c.logLine});
        }
        ::close(fd);
    }

    void logFileHoldsTheHeaderAndEveryLineInUtf16()
    {
        QVERIFY(ScanThroughDialog(*m_frame, TestFile("queryTestV2000.mdb")));
        const QStringList lines = LogOf(*m_frame);
        QTemporaryDir dir;
        // savePath stands in for the file the user would pick in the save dialog.
        m_env.savePath = dir.filePath(QStringLiteral("log.txt"));
        QTest::mouseClick(m_frame->Ribbon()->LogButton(), Qt::LeftButton);
        QCOMPARE(m_env.MessageTexts().constLast(), QStringLiteral("Log for recovery process has been saved."));
        QCOMPARE(LogOf(*m_frame).constLast(), QStringLiteral("Log for recovery process has been saved."));

        // Expected content: a header line, a blank line, then every log line taken before the
        // save, each ending in CRLF; the saved notice appended afterwards is not in the file.
        QString text = QStringLiteral("File generated by Veltrane Pagelens software.\r\n\r\n");
        for (const QString& line : lines)
            text += line + QStringLiteral("\r\n");
        // The byte-order mark first, by which editors and file(1) tell UTF-16.
        QByteArray expected("\xFF\xFE", 2);
        // Each UTF-16 code unit is written low byte first: F, code 0x0046, gives the bytes 0x46
        // then 0x00.
        for (QChar c : text) {
            expected.append(static_cast<char>(c.unicode() & 0xFF));
            expected.append(static_cast<char>(c.unicode() >> 8));
        }
        QFile saved(m_env.savePath);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), expected);

        // Reset clears savePath, so the save dialog yields no path and the save is refused.
        m_env.Reset();  // the save dialog cancelled
        QTest::mouseClick(m_frame->Ribbon()->LogButton(), Qt::LeftButton);
        QCOMPARE(m_env.MessageTexts(), QStringList{"Please select valid path to save log file."});
    }

    void contextMenusOnTheGridTheFolderListAndTheSqlBoxOnly()
    {
        // The three panes that hold data have a menu of their own; nothing else has one.
        const QList<QWidget*> withMenu = {m_frame->RecordGrid(), m_frame->Tree(), m_frame->QueryTextBox()};
        QList<QWidget*> widgets = m_frame->findChildren<QWidget*>();
        widgets << m_frame.get();
        for (QWidget* w : widgets) {
            // A widget counts as part of a pane when it is the pane itself or, for scroll-area
            // panes, its viewport; those widgets and the direct children of a pane skip the check
            // for a prevented menu.
            const bool inPane = std::any_of(withMenu.begin(), withMenu.end(), [w](QWidget* pane) {
                return w == pane || (qobject_cast<QAbstractScrollArea*>(pane) && w == static_cast<QAbstractScrollArea*>(pane)->viewport());
            });
            // Every other widget with a parent must block context menus; the frame itself has no
            // parent and is covered by the createPopupMenu check below.
            if (withMenu.contains(w))
                QVERIFY2(w->contextMenuPolicy() == Qt::CustomContextMenu, qPrintable(w->objectName()));
            else if (!inPane && w->parentWidget() != nullptr && !withMenu.contains(w->parentWidget()))
                QVERIFY2(w->contextMenuPolicy() == Qt::PreventContextMenu, qPrintable(w->objectName()));
        }
        // A context-menu event sent straight to the log list's viewport must open no popup.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), m_frame->LogList()->viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(m_frame->LogList()->viewport(), &event);
        QVERIFY(QApplication::activePopupWidget() == nullptr);
        // The frame's createPopupMenu, the one offering to show or hide docks, returns nothing.
        QVERIFY(m_frame->createPopupMenu() == nullptr);

        // The test deletes each menu returned by the Make*Menu calls after reading it; separators
        // are left out of the list.
        const auto texts = [](QMenu* menu) {
            QStringList list;
            for (QAction* action : menu->actions())
                if (!action->isSeparator())
                    list << action->text();
            delete menu;
            return list;
        };
        QCOMPARE(texts(m_frame->MakeGridMenu(QPoint(5, 5))),
                 (QStringList{"Copy", "Copy with Headings", "Copy Cell", "Select All", "Sort Ascending", "Sort Descending",
                              "Filter by This Value", "Save Table As..."}));
        QCOMPARE(texts(m_frame->MakeQueryTextMenu()), (QStringList{"Copy", "Select All"}));
        // A tree menu needs a real table node, which exists only after a scan.
        QVERIFY(ScanThroughDialog(*m_frame, TestFile("queryTestV2000.mdb")));
        const TreeItem table = FindTagged(*m_frame, u"Table1", NodeTable);
        QVERIFY(table != TREE_ROOT);
        QCOMPARE(texts(m_frame->MakeTreeMenu(table)), (QStringList{"Load", "Save This Table As...", "Copy Name", "Show Structure"}));
    }

    void closingAsksAndYesQuitsWith16()
    {
        QVERIFY(ScanThroughDialog(*m_frame, TestFile("queryTestV2000.mdb")));
        const QStringList log = LogOf(*m_frame);
        const QString tree = Q(DumpTree(*m_frame));

        m_env.Reset();
        // Answering No keeps the frame open after exactly one Yes/No question, and leaves the log,
        // the tree, the opened URLs and the exit code as they were.
        m_env.yesNoAnswer = MsgResult::No;
        m_frame->close();
        QVERIFY(m_frame->isVisible());
        QCOMPARE(m_env.messages.size(), size_t{1});
        QCOMPARE(m_env.messages[0].text, QStringLiteral("Do you want to close the application?"));
        QCOMPARE(m_env.messages[0].icon, MsgIcon::Question);
        QCOMPARE(m_env.messages[0].buttons, MsgButtons::YesNo);
        QCOMPARE(LogOf(*m_frame), log);
        QCOMPARE(Q(DumpTree(*m_frame)), tree);
        QVERIFY(m_env.openedUrls.empty());
        QVERIFY(!m_frame->ExitCode().has_value());

        // Answering Yes sets exit code 16, logs a final line and opens one local help page, whose
        // file must exist.
        m_env.yesNoAnswer = MsgResult::Yes;
        m_frame->close();
        QCOMPARE(m_frame->ExitCode(), std::optional<int>(16));
        QCOMPARE(LogOf(*m_frame).constLast(), QStringLiteral("Application has been closed."));
        QCOMPARE(m_env.openedUrls.size(), size_t{1});
        QVERIFY(m_env.openedUrls[0].isLocalFile());
        QVERIFY(m_env.openedUrls[0].toLocalFile().endsWith(QStringLiteral("help/index.html")));
        QVERIFY(QFile::exists(m_env.openedUrls[0].toLocalFile()));
    }
};

QTEST_MAIN(TestAppFrame)
#include "test_app_frame.moc"
