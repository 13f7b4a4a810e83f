// The details pane: an OLE picture built here (an OLE header around a Paint object around a
// small bitmap) shown scaled with its size and kind and saved as the bitmap's own bytes, never
// over a file without a Yes; the cells of complexDataTestV2007.accdb (attachments read off the
// user-interface thread, a memo, multi-value values, a version history) through the window's
// double-click, current cell, grid menu and application menu; a Word document kept as an OLE
// object (test2V2000.mdb), longer than a page, read off the window's thread; the pane's place
// kept.

#include <algorithm>
#include <iterator>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "app/DetailsPane.h"
#include "app/MainFrame.h"
#include "app/RecordGrid.h"
#include "app/RecordModel.h"
#include "app/RibbonBar.h"
#include "reader/OleObject.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/StoredObjectImages.h"

namespace {

// The 2x1 bitmap with a red pixel first (blue, green, red) and a black one.
Bytes TinyRedBmp()
{
    Bytes b = TinyBmp();
    const uint8_t pixels[] = {0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00};
    std::copy(std::begin(pixels), std::end(pixels), b.begin() + 54);
    return b;
}

// A Paint picture as Access stores it: its OLE header of class "Paint.Picture", then an
// embedded OLE1 "PBrush" object holding the bitmap and no presentation.
Bytes PaintObject(const Bytes& bitmap) { return OleValue("Paint.Picture", Ole1("PBrush", bitmap)); }

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray Of(const Bytes& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// The grid's cell of the line whose first cell is `id`, in the column headed `heading`.
QModelIndex GridCell(CMainFrame& frame, const QString& id, const QString& heading)
{
    CRecordModel* model = frame.RecordModel();
    int column = -1;
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == heading)
            column = c;
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->index(r, 0).data().toString() == id)
            return model->index(r, column);
    return {};
}

}  // namespace

class TestDetailsPane : public QObject {
    Q_OBJECT

private:
    CAppTestEnvironment m_env;

    // A scanned complexDataTestV2007.accdb with Table1 in the grid.
    static void LoadTable1(CMainFrame& frame)
    {
        frame.show();
        QVERIFY(ScanThroughDialog(frame, TestFile("complexDataTestV2007.accdb")));
        ClickLabel(frame, FindTagged(frame, u"Table1", NodeTable));
        frame.WaitForWorker();
        QCOMPARE(frame.RecordModel()->LineCount(), size_t{4});
    }

private slots:
    void init() { m_env.Reset(); }
    void cleanup()
    {
        CDetailsPane::SavePathHook() = nullptr;
        CDetailsPane::SaveFolderHook() = nullptr;
    }

    void paintObjectShowsItsPictureAndSavesTheBitmap()
    {
        CDetailsPane pane;
        pane.resize(300, 300);
        pane.show();
        const Bytes value = PaintObject(TinyRedBmp());
        CellContent content;
        content.kind = CellContentKind::Object;
        content.object = UnwrapOleObject(value.data(), value.size());
        pane.ShowContent(std::move(content), QStringLiteral("Photos / Picture / line 1"), QStringLiteral("Picture 1"));

        QCOMPARE(pane.ShownPage(), pane.PicturePage());
        QCOMPARE(pane.Picture().size(), QSize(2, 1));
        QCOMPARE(pane.Picture().pixelColor(0, 0), QColor(Qt::red));
        const QString info = pane.InfoLabel()->text();
        QVERIFY2(info.contains(QStringLiteral("Paint picture")) && info.contains(QStringLiteral("2 \u00D7 1 pixels")) &&
                     info.contains(QStringLiteral("BMP")) && info.contains(QStringLiteral("62 bytes")),
                 qPrintable(info));
        QVERIFY(pane.SaveAsButton()->isEnabled());

        // Save As writes the bitmap itself, under the name it suggests.
        QTemporaryDir folder;
        QString suggested;
        const QString path = folder.filePath(QStringLiteral("picture.bmp"));
        CDetailsPane::SavePathHook() = [&](const QString& offered) {
            suggested = offered;
            return path;
        };
        QVERIFY(pane.SaveCurrent());
        QCOMPARE(QFileInfo(suggested).fileName(), QStringLiteral("Picture 1.bmp"));
        QCOMPARE(FileBytes(path), Of(TinyRedBmp()));
        QVERIFY(m_env.messages.empty());

        // An existing file is replaced only after a Yes.
        struct Case {
            MsgResult answer;
            bool saved;
        };
        for (const Case c : {Case{MsgResult::No, false}, Case{MsgResult::Yes, true}}) {
            QFile stale(path);
            QVERIFY(stale.open(QIODevice::WriteOnly | QIODevice::Truncate));
            stale.write("stale");
            stale.close();
            m_env.Reset();
            m_env.yesNoAnswer = c.answer;
            QCOMPARE(pane.SaveCurrent(), c.saved);
            QCOMPARE(m_env.messages.size(), size_t{1});
            QCOMPARE(m_env.messages[0].buttons, MsgButtons::YesNo);
            QCOMPARE(FileBytes(path), c.saved ? Of(TinyRedBmp()) : QByteArray("stale"));
        }

        // Text holds nothing to save.
        pane.ShowText(QStringLiteral("a memo"), QStringLiteral("T / Notes / line 1"));
        QCOMPARE(pane.ShownPage(), pane.TextPage());
        QCOMPARE(pane.TextView()->toPlainText(), QStringLiteral("a memo"));
        QVERIFY(pane.TextView()->isReadOnly());
        QVERIFY(!pane.SaveAsButton()->isEnabled() && !pane.SaveAllButton()->isEnabled());
    }

    void storedNamesNeverLeadOutOfTheChosenFolder()
    {
        CDetailsPane pane;
        CellContent content;
        content.kind = CellContentKind::Files;
        const std::vector<std::u16string> names = {u"../../escape.txt", u"/etc/passwd",
                                                   std::u16string(u"a") + char16_t(1) + u"b.txt", u"same.txt",
                                                   u"SAME.txt"};
        for (const std::u16string& name : names)
            content.files.push_back({name, u"txt", {'x'}, ""});
        content.files.push_back({u"broken.png", u"png", {}, "the zlib stream is damaged"});
        pane.ShowContent(std::move(content), QStringLiteral("T / Files / line 1"), QString());
        QCOMPARE(pane.FileList()->count(), 6);

        QTemporaryDir parent;
        QVERIFY(QDir(parent.path()).mkdir(QStringLiteral("out")));
        const QString out = parent.filePath(QStringLiteral("out"));
        CDetailsPane::SaveFolderHook() = [&](const QString&) { return out; };
        QVERIFY(pane.SaveAll());
        // Every readable file lands in the folder itself, under a name of its own.
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), 5);
        QCOMPARE(QDir(parent.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
        QVERIFY(QDir(out).entryList(QDir::AllDirs | QDir::NoDotAndDotDot).isEmpty());

        // Save As suggests a plain name in the folder; a file that could not be read is said so.
        QString suggested;
        CDetailsPane::SavePathHook() = [&](const QString& offered) {
            suggested = offered;
            return QString();
        };
        pane.FileList()->setCurrentRow(0);
        QVERIFY(!pane.SaveCurrent());
        QCOMPARE(QFileInfo(suggested).absolutePath(), QFileInfo(out).absoluteFilePath());
        QVERIFY(!QFileInfo(suggested).fileName().contains(QLatin1Char('/')));
        pane.FileList()->setCurrentRow(5);
        m_env.Reset();
        QVERIFY(!pane.SaveCurrent());
        QCOMPARE(m_env.messages.size(), size_t{1});
        QVERIFY(m_env.messages[0].text.contains(QStringLiteral("the zlib stream is damaged")));
    }

    void attachmentCellOpensOnDoubleClickAndSavesEveryFile()
    {
        CMainFrame frame;
        LoadTable1(frame);
        CDetailsPane* pane = frame.DetailsPane();
        QVERIFY(!pane->isVisible());

        // A double-click on an attachment cell opens the pane; its files are read off the
        // user-interface thread (a walk of another table) and then listed.
        const QModelIndex cell = GridCell(frame, QStringLiteral("row2"), QStringLiteral("attach-data"));
        QVERIFY(cell.isValid());
        QVERIFY(frame.IsFileCell(cell));
        CRecordGrid* grid = frame.RecordGrid();
        grid->scrollTo(cell);
        const QPoint at = grid->visualRect(cell).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(pane->isVisible());
        QTRY_VERIFY(!pane->Reading());
        QCOMPARE(pane->ShownPage(), pane->FilesPage());
        QCOMPARE(pane->FileList()->count(), 2);
        QCOMPARE(pane->FileList()->item(0)->text(), QStringLiteral("test_data.txt (38 bytes)"));

        const QByteArray first("this is some test data for attachment.");
        const QByteArray second("this is some more test data for attachment.");
        QTemporaryDir folder;
        CDetailsPane::SaveFolderHook() = [&](const QString&) { return folder.path(); };
        m_env.Reset();
        QVERIFY(pane->SaveAll());
        QCOMPARE(FileBytes(folder.filePath(QStringLiteral("test_data.txt"))), first);
        QCOMPARE(FileBytes(folder.filePath(QStringLiteral("test_data2.txt"))), second);
        QVERIFY(m_env.messages.empty());

        // Again into the same folder: one question; No leaves the files as they are.
        QFile changed(folder.filePath(QStringLiteral("test_data.txt")));
        QVERIFY(changed.open(QIODevice::WriteOnly | QIODevice::Truncate));
        changed.write("mine");
        changed.close();
        m_env.yesNoAnswer = MsgResult::No;
        QVERIFY(!pane->SaveAll());
        QCOMPARE(m_env.messages.size(), size_t{1});
        QVERIFY(m_env.messages[0].text.contains(QStringLiteral("2 of the files already exist")));
        QCOMPARE(FileBytes(folder.filePath(QStringLiteral("test_data.txt"))), QByteArray("mine"));

        // The grid's menu on that cell offers the pane's save commands; Save As saves the file
        // of the cell, though the pane shows another cell meanwhile.
        grid->setCurrentIndex(GridCell(frame, QStringLiteral("row3"), QStringLiteral("memo-data")));
        QTRY_COMPARE(pane->TextView()->toPlainText(), QStringLiteral("row3-memo"));
        std::unique_ptr<QMenu> menu(frame.MakeGridMenu(grid->visualRect(cell).center()));
        QAction* saveAs = nullptr;
        bool saveAll = false;
        for (QAction* action : menu->actions()) {
            saveAs = action->text() == QStringLiteral("Save As...") ? action : saveAs;
            saveAll = saveAll || action->text() == QStringLiteral("Save All...");
        }
        QVERIFY(saveAs != nullptr && saveAll);
        const QString path = folder.filePath(QStringLiteral("menu.txt"));
        CDetailsPane::SavePathHook() = [&](const QString&) { return path; };
        saveAs->trigger();
        QTRY_COMPARE(FileBytes(path), first);

        // Other cells, a multi-value one too, have no save commands.
        for (const char* heading : {"id", "multi-value-data"}) {
            const QModelIndex other = GridCell(frame, QStringLiteral("row3"), QString::fromLatin1(heading));
            QVERIFY(!frame.IsFileCell(other));
            std::unique_ptr<QMenu> plain(frame.MakeGridMenu(grid->visualRect(other).center()));
            for (QAction* action : plain->actions())
                QVERIFY(action->text() != QStringLiteral("Save All..."));
        }
    }

    void longObjectIsReadOffTheWindowsThread()
    {
        // test2V2000.mdb's MSP_PROJECTS keeps a Word document as an OLE object of some 22 KB: an
        // OLE header, an OLE1 object of class Word.Document.8, and a compound document of 22,528
        // bytes, as its OLE1 data length says.
        CMainFrame frame;
        frame.show();
        QVERIFY(ScanThroughDialog(frame, TestFile("test2V2000.mdb")));
        ClickLabel(frame, FindTagged(frame, u"MSP_PROJECTS", NodeTable));
        frame.WaitForWorker();
        const QModelIndex cell = GridCell(frame, QStringLiteral("1"), QStringLiteral("RESERVED_BINARY_DATA"));
        QVERIFY(frame.IsFileCell(cell));
        CDetailsPane* pane = frame.DetailsPane();
        QVERIFY(frame.ShowCellDetails(cell));
        // The value is longer than a page: the window goes on while it is read.
        QVERIFY(pane->Reading());
        QCOMPARE(pane->InfoLabel()->text(), QStringLiteral("Reading the cell..."));
        QTRY_VERIFY(!pane->Reading());
        QCOMPARE(pane->Content().kind, CellContentKind::Object);
        const QString info = pane->InfoLabel()->text();
        QVERIFY2(info.startsWith(QStringLiteral("Document")) && info.contains(QStringLiteral("DOC")) &&
                     info.contains(QStringLiteral("22,528 bytes")),
                 qPrintable(info));

        QTemporaryDir folder;
        QString suggested;
        CDetailsPane::SavePathHook() = [&](const QString& offered) {
            suggested = offered;
            return folder.filePath(QFileInfo(offered).fileName());
        };
        QVERIFY(pane->SaveCurrent());
        QCOMPARE(QFileInfo(suggested).fileName(), QStringLiteral("RESERVED_BINARY_DATA 1.doc"));
        const QByteArray saved = FileBytes(folder.filePath(QFileInfo(suggested).fileName()));
        QCOMPARE(saved.size(), 22528);
        QVERIFY(saved.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")));
    }

    void paneFollowsTheCurrentCell()
    {
        CMainFrame frame;
        LoadTable1(frame);
        CDetailsPane* pane = frame.DetailsPane();
        QAction* toggle = frame.findChild<QAction*>(QStringLiteral("detailsPaneAction"));
        QVERIFY(toggle != nullptr && toggle->isCheckable());
        QVERIFY(frame.Ribbon()->ApplicationMenu()->actions().contains(toggle));
        toggle->trigger();
        QVERIFY(pane->isVisible());

        const auto show = [&](const char* id, const char* heading) {
            frame.RecordGrid()->setCurrentIndex(GridCell(frame, QString::fromLatin1(id), QString::fromLatin1(heading)));
            QTest::qWait(200);
            QTRY_VERIFY(!pane->Reading());
        };
        show("row3", "multi-value-data");
        QCOMPARE(pane->ShownPage(), pane->ValuesPage());
        QCOMPARE(pane->ValueList()->topLevelItemCount(), 4);
        QCOMPARE(pane->ValueList()->topLevelItem(3)->text(0), QStringLiteral("value4"));
        QVERIFY(!pane->SaveAllButton()->isEnabled());

        show("row3", "VersionHistory_F5F8918F-0A3F-4DA9-AE71-184EE5012880");
        QCOMPARE(pane->ValueList()->topLevelItemCount(), 3);
        QCOMPARE(pane->ValueList()->topLevelItem(1)->text(1), QStringLiteral("row3-memo-revised"));
        QCOMPARE(pane->InfoLabel()->text(), QStringLiteral("3 entries"));

        show("row2", "memo-data");
        QCOMPARE(pane->ShownPage(), pane->TextPage());
        QCOMPARE(pane->TextView()->toPlainText(), QStringLiteral("row2-memo"));
        QVERIFY(pane->TitleLabel()->text().startsWith(QStringLiteral("Table1 / memo-data / line")));

        // The pane's place and visibility are kept with the window's layout.
        frame.SaveWindowLayout();
        CMainFrame again;
        QVERIFY(again.RestoreWindowLayout());
        again.show();
        QVERIFY(again.DetailsPane()->isVisible());
        toggle->trigger();
        QVERIFY(!pane->isVisible());
    }
};

QTEST_MAIN(TestDetailsPane)
#include "test_details_pane.moc"
