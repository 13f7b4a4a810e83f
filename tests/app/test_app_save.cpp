// "Save Recovered Data..." of the application menu: enabled only after a scan and while no work
// runs, the dialog driven like a user, the save on the worker with its closing message, the
// Yes/No question before an existing target is replaced, "Include deleted records", the
// Folder List's check boxes choosing what is saved, and the PostgreSQL server target (its
// fields, "Test connection" off the user-interface thread, the URI remembered without any
// password).

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "tests/app/AppTestSupport.h"
#include "app/FolderTree.h"
#include "tests/support/TestData.h"
#include "app/MainFrame.h"
#include "app/RibbonBar.h"
#include "app/SaveDataDialog.h"

class TestAppSave : public QObject {
    Q_OBJECT

private:
    CAppTestEnvironment m_env;
    std::unique_ptr<CMainFrame> m_frame;
    QTemporaryDir m_out;

    // The menu item, the dialog filled in (format, path, check box) and OK; returns once the
    // save worker has ended. False when the dialog did not close with OK.
    bool SaveThroughDialog(int format, const QString& path, bool includeDeleted)
    {
        bool accepted = false;
        WithNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<CSaveDataDialog*>(modal);
            if (dialog == nullptr)
                return;
            dialog->FormatList()->setCurrentIndex(format);
            dialog->PathEdit()->setText(path);
            dialog->IncludeDeletedCheck()->setChecked(includeDeleted);
            QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
            accepted = !dialog->isVisible();
        });
        m_frame->UpdateCommandUi();
        m_frame->Ribbon()->SaveDataAction()->trigger();
        m_frame->WaitForWorker();
        QCoreApplication::processEvents();
        return accepted;
    }

    // The server target's index in the format list.
    static int ServerFormat() { return 5; }

private slots:
    void init()
    {
        m_env.Reset();
        m_frame = std::make_unique<CMainFrame>();
        m_frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
    }

    void cleanup() { m_frame.reset(); }

    void MenuItemFollowsTheScan()
    {
        CRibbonBar* ribbon = m_frame->Ribbon();
        QCOMPARE(ribbon->ApplicationButton()->menu(), ribbon->ApplicationMenu());
        // "Save Recovered Data..." first; the browsing commands follow it (no recent file yet).
        QStringList commands;
        for (const QAction* action : ribbon->ApplicationMenu()->actions())
            if (!action->isSeparator())
                commands << action->text();
        QCOMPARE(ribbon->ApplicationMenu()->actions().value(0), ribbon->SaveDataAction());
        QCOMPARE(commands, (QStringList{"Save Recovered Data...", "Save VBA Modules...", "Save Table As...",
                                       "Find in All Tables...", "Details Pane"}));
        QCOMPARE(ribbon->SaveDataAction()->text(), QStringLiteral("Save Recovered Data..."));
        QCOMPARE(ribbon->SaveVbaAction()->text(), QStringLiteral("Save VBA Modules..."));
        // The ribbon panel keeps its five buttons.
        QCOMPARE(ribbon->findChild<QWidget*>(QStringLiteral("ribbonPanelButtons"))->findChildren<QToolButton*>().size(), 5);

        m_frame->UpdateCommandUi();
        QVERIFY(!ribbon->SaveDataAction()->isEnabled());
        QVERIFY(!ribbon->SaveVbaAction()->isEnabled());
        // The command reached anyway shows no dialog.
        bool looked = false;
        bool dialogShown = false;
        WithNextModal([&](QWidget* modal) {
            looked = true;
            dialogShown = qobject_cast<CSaveDataDialog*>(modal) != nullptr;
        });
        m_frame->OnSaveDataCommand();
        QTRY_VERIFY(looked);
        QVERIFY(!dialogShown);

        QVERIFY(ScanThroughDialog(*m_frame, TestFile("delTestV2000.mdb")));
        m_frame->UpdateCommandUi();
        QVERIFY(ribbon->SaveDataAction()->isEnabled());
        QVERIFY(ribbon->SaveVbaAction()->isEnabled());

        // Not while work runs.
        m_frame->Core().SetRunning(1);
        m_frame->UpdateCommandUi();
        QVERIFY(!ribbon->SaveDataAction()->isEnabled());
        m_frame->Core().SetRunning(0);
        m_frame->UpdateCommandUi();
        QVERIFY(ribbon->SaveDataAction()->isEnabled());
    }

    void SavesSqliteAfterAScan()
    {
        // delTestV2000 holds one table, "Table"; its independent grid
        // (expected/jackcess-V2000/delTestV2000/Table.csv) lists two live rows.
        QVERIFY(ScanThroughDialog(*m_frame, TestFile("delTestV2000.mdb")));
        m_env.Reset();
        const QString out = m_out.filePath(QStringLiteral("recovered.sqlite"));
        QVERIFY(SaveThroughDialog(0, out, false));

        QVERIFY(QFileInfo::exists(out));
        QCOMPARE(m_env.MessageTexts(),
                 QStringList{QStringLiteral("Recovered data has been saved to ") + out + QStringLiteral(" (tables: 1, records: 2).")});
        QCOMPARE(QueryNumber(out, "SELECT count(*) FROM \"Table\""), 2LL);
        // Without deleted records there is no status column and no table of deleted rows.
        QCOMPARE(QueryNumber(out, "SELECT count(*) FROM pragma_table_info('Table') WHERE name = 'pagelens_status'"), 0LL);
        QCOMPARE(QueryNumber(out, "SELECT count(*) FROM \"Table (deleted rows)\""), -1LL);
        QVERIFY(!m_frame->Core().IsBusy());
        QVERIFY(m_frame->Ribbon()->SaveDataAction()->isEnabled());
        QVERIFY(!m_frame->ProgressBar()->isVisible());
    }

    void IncludesDeletedRecordsWhenAsked()
    {
        // delTestV2000 with the last of its two live rows of "Table" marked deleted.
        const QString file = QString::fromStdString(CopyWithRowsDeleted("delTestV2000.mdb", 31, {2}));
        QVERIFY(ScanThroughDialog(*m_frame, file));
        const QString out = m_out.filePath(QStringLiteral("with-deleted.sqlite"));
        QVERIFY(SaveThroughDialog(0, out, true));
        // The live rows in the table, the deleted ones in a table of their own.
        QCOMPARE(QueryNumber(out, "SELECT count(*) FROM \"Table\""), 1LL);
        QCOMPARE(QueryNumber(out, "SELECT count(*) FROM \"Table (deleted rows)\" WHERE pagelens_status = 'Deleted Record'"), 1LL);
    }

    void SavesWhatTheTreeHasTicked()
    {
        // indexTestV2000: Table1, Table2 and Table3, and the relationships Table2Table1 and
        // Table3Table1. The user unticks Table3 by its check box.
        QVERIFY(ScanThroughDialog(*m_frame, TestFile("indexTestV2000.mdb")));
        const TreeItem table3 = FindTagged(*m_frame, u"Table3", NodeTable);
        QVERIFY(table3 != TREE_ROOT);
        CFolderTree* tree = m_frame->Tree();
        QTreeWidgetItem* node = tree->ItemOf(table3);
        tree->scrollToItem(node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->CheckBoxRect(node).center());
        QCOMPARE(node->checkState(0), Qt::Unchecked);

        const QString out = m_out.filePath(QStringLiteral("ticked.sqlite"));
        QVERIFY(SaveThroughDialog(0, out, false));
        QCOMPARE(QueryNumber(out, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name LIKE 'Table_'"), 2LL);
        QCOMPARE(QueryNumber(out, "SELECT count(*) FROM sqlite_schema WHERE name = 'Table3'"), 0LL);
        // The relationship of the table left out goes too, and the log says why.
        QCOMPARE(QueryNumber(out, "SELECT count(*) FROM pagelens_relationships WHERE name = 'Table2Table1'"), 1LL);
        QCOMPARE(QueryNumber(out, "SELECT count(*) FROM pagelens_relationships"), 1LL);
        const std::vector<std::u16string> log = m_frame->LogLines();
        QVERIFY(std::find(log.begin(), log.end(),
                          u"Relationship Table3Table1 is not saved: its table Table3 is not saved.") != log.end());

        // Ticked again, everything goes, as the command line saves it.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->CheckBoxRect(node).center());
        const QString all = m_out.filePath(QStringLiteral("all.sqlite"));
        QVERIFY(SaveThroughDialog(0, all, false));
        QCOMPARE(QueryNumber(all, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name LIKE 'Table_'"), 3LL);
        QCOMPARE(QueryNumber(all, "SELECT count(*) FROM pagelens_relationships"), 2LL);
    }

    void AsksBeforeReplacing()
    {
        QVERIFY(ScanThroughDialog(*m_frame, TestFile("delTestV2000.mdb")));
        const QString out = m_out.filePath(QStringLiteral("existing.sqlite"));
        {
            QFile earlier(out);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier");
        }
        const QString question = out + QStringLiteral(" already exists. Do you want to replace it?");

        m_env.Reset();
        m_env.yesNoAnswer = MsgResult::No;
        QVERIFY(SaveThroughDialog(0, out, false));
        QCOMPARE(m_env.MessageTexts(), QStringList{question});
        QCOMPARE(QFileInfo(out).size(), 7);

        m_env.Reset();
        m_env.yesNoAnswer = MsgResult::Yes;
        QVERIFY(SaveThroughDialog(0, out, false));
        QCOMPARE(m_env.MessageTexts(),
                 (QStringList{question, QStringLiteral("Recovered data has been saved to ") + out +
                                            QStringLiteral(" (tables: 1, records: 2).")}));
        QCOMPARE(QueryNumber(out, "SELECT count(*) FROM \"Table\""), 2LL);
    }

    void FailureSaysWhy()
    {
        // The opened database itself is never a target.
        const QString database = TestFile("delTestV2000.mdb");
        QVERIFY(ScanThroughDialog(*m_frame, database));
        const QByteArray before = [&] {
            QFile f(database);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        m_env.Reset();
        m_env.yesNoAnswer = MsgResult::Yes;
        QVERIFY(SaveThroughDialog(0, database, false));
        const QStringList texts = m_env.MessageTexts();
        QVERIFY2(!texts.isEmpty() && texts.back().startsWith(QStringLiteral("Recovered data could not be saved: ")),
                 qPrintable(texts.join(QLatin1Char('|'))));
        QFile after(database);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), before);
    }

    void FormatChoosesTheDefaultTarget()
    {
        CSaveDataDialog dialog(QStringLiteral("/data/shop.mdb"), true, nullptr);
        QCOMPARE(dialog.FormatList()->count(), 6);
        const QStringList labels{QStringLiteral("SQLite database"), QStringLiteral("SQL script for PostgreSQL"),
                                 QStringLiteral("SQL script for SQLite"), QStringLiteral("CSV folder"),
                                 QStringLiteral("TSV folder"), QStringLiteral("PostgreSQL server")};
        for (int i = 0; i < labels.size(); ++i)
            QCOMPARE(dialog.FormatList()->itemText(i), labels[i]);
        QVERIFY(dialog.IncludeDeletedCheck()->isChecked());
        QCOMPARE(dialog.PathEdit()->text(), QStringLiteral("/data/shop.sqlite"));
        dialog.FormatList()->setCurrentIndex(2);
        QCOMPARE(dialog.PathEdit()->text(), QStringLiteral("/data/shop.sql"));
        QCOMPARE(dialog.Request().format, ExportFormat::SqlScript);
        QCOMPARE(dialog.Request().dialect, SqlDialect::Sqlite);
        dialog.FormatList()->setCurrentIndex(4);
        QCOMPARE(dialog.PathEdit()->text(), QStringLiteral("/data/shop-tsv"));
        QCOMPARE(dialog.Request().format, ExportFormat::Tsv);
        // A path the user typed stays.
        dialog.PathEdit()->setText(QStringLiteral("/tmp/mine"));
        dialog.FormatList()->setCurrentIndex(3);
        QCOMPARE(dialog.PathEdit()->text(), QStringLiteral("/tmp/mine"));
        QCOMPARE(dialog.Request().outPath, std::string("/tmp/mine"));
        QCOMPARE(dialog.Request().includeDeleted, std::optional<bool>(true));
        dialog.PathEdit()->clear();
        QVERIFY(!dialog.OkButton()->isEnabled());
    }

    void ServerTargetUsesItsOwnFields()
    {
        CSaveDataDialog dialog(QStringLiteral("/data/shop.mdb"), false, nullptr);
        QCOMPARE(dialog.FormatList()->itemText(ServerFormat()), QStringLiteral("PostgreSQL server"));
        QCOMPARE(dialog.PasswordEdit()->echoMode(), QLineEdit::Password);
        dialog.ConnectionEdit()->setText(QStringLiteral("postgresql://me@db.example/shop"));
        for (int format = 0; format < dialog.FormatList()->count(); ++format) {
            dialog.FormatList()->setCurrentIndex(format);
            const bool server = format == ServerFormat();
            const QWidget* fileFields[] = {dialog.PathEdit(), dialog.BrowseButton()};
            const QWidget* serverFields[] = {dialog.ConnectionEdit(), dialog.TestConnectionButton(), dialog.PasswordEdit(),
                                             dialog.SchemaEdit(), dialog.ReplaceTablesCheck()};
            for (const QWidget* field : fileFields)
                QVERIFY2(field->isEnabled() == !server, qPrintable(field->objectName()));
            for (const QWidget* field : serverFields)
                QVERIFY2(field->isEnabled() == server, qPrintable(field->objectName()));
            QVERIFY(dialog.IncludeDeletedCheck()->isEnabled());
            QVERIFY(dialog.OkButton()->isEnabled());
        }
        // The server leaves the file target as the last file format made it, and a file format
        // chosen again still follows from there.
        QCOMPARE(dialog.PathEdit()->text(), QStringLiteral("/data/shop-tsv"));
        dialog.FormatList()->setCurrentIndex(0);
        QCOMPARE(dialog.PathEdit()->text(), QStringLiteral("/data/shop.sqlite"));

        dialog.FormatList()->setCurrentIndex(ServerFormat());
        dialog.SchemaEdit()->setText(QStringLiteral(" recovered "));
        dialog.PasswordEdit()->setText(QStringLiteral("s3cret"));
        dialog.ReplaceTablesCheck()->setChecked(true);
        const ExportRequest request = dialog.Request();
        QCOMPARE(request.format, ExportFormat::PostgresServer);
        QCOMPARE(request.outPath, std::string("postgresql://me@db.example/shop"));
        QCOMPARE(request.schemaName, std::string("recovered"));
        QCOMPARE(request.password, std::string("s3cret"));
        QVERIFY(request.force);
        // Only a postgresql:// or postgres:// URI is a connection.
        for (const char* text : {"", "host=db.example dbname=shop", "/data/shop.sqlite"}) {
            dialog.ConnectionEdit()->setText(QString::fromUtf8(text));
            QVERIFY2(!dialog.OkButton()->isEnabled() && !dialog.TestConnectionButton()->isEnabled(), text);
        }
        dialog.ConnectionEdit()->setText(QStringLiteral("postgres://db.example/shop"));
        QVERIFY(dialog.OkButton()->isEnabled() && dialog.TestConnectionButton()->isEnabled());
    }

    void TestConnectionAnswersFromAnotherThread()
    {
        CSaveDataDialog dialog(QStringLiteral("/data/shop.mdb"), false, nullptr);
        dialog.FormatList()->setCurrentIndex(ServerFormat());
        dialog.ConnectionEdit()->setText(QStringLiteral("postgresql:///shop?host=/nonexistent-pagelens&user=me"));
        dialog.PasswordEdit()->setText(QStringLiteral("s3cret"));
        m_env.Reset();
        dialog.TestConnectionButton()->click();
        // The click returns at once; the answer comes later, through the event loop.
        QVERIFY(!dialog.TestConnectionButton()->isEnabled());
        QVERIFY(m_env.MessageTexts().isEmpty());
        QTRY_COMPARE(m_env.MessageTexts().size(), 1);
        const QString message = m_env.MessageTexts().constFirst();
        QVERIFY2(message.startsWith(QStringLiteral("Connection failed: ")) && message.contains(QStringLiteral("nonexistent-pagelens")),
                 qPrintable(message));
        QVERIFY(!message.contains(QStringLiteral("s3cret")));
        QVERIFY(dialog.TestConnectionButton()->isEnabled());
    }

    void ServerSaveKeepsNoPassword()
    {
        // A server that cannot be reached: the save fails at once, and neither the password
        // field nor the one in the URI goes anywhere.
        QVERIFY(ScanThroughDialog(*m_frame, TestFile("delTestV2000.mdb")));
        const QString uri =
            QStringLiteral("postgresql://me:urisecret@localhost/shop?host=/nonexistent-pagelens&password=urisecret");
        WithNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<CSaveDataDialog*>(modal);
            if (dialog == nullptr)
                return;
            dialog->FormatList()->setCurrentIndex(ServerFormat());
            dialog->ConnectionEdit()->setText(uri);
            dialog->PasswordEdit()->setText(QStringLiteral("fieldsecret"));
            QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
        });
        m_env.Reset();
        m_frame->UpdateCommandUi();
        m_frame->Ribbon()->SaveDataAction()->trigger();
        m_frame->WaitForWorker();
        QCoreApplication::processEvents();

        const QStringList texts = m_env.MessageTexts();
        QVERIFY2(texts.size() == 1 && texts[0].startsWith(QStringLiteral(
                                          "Recovered data could not be saved: postgresql://me:***@localhost/shop?")),
                 qPrintable(texts.join(QLatin1Char('|'))));
        QSettings settings;
        settings.sync();
        QCOMPARE(settings.value(QStringLiteral("PostgresConnection")).toString(),
                 QStringLiteral("postgresql://me@localhost/shop?host=/nonexistent-pagelens"));
        QFile stored(settings.fileName());
        QVERIFY(stored.open(QIODevice::ReadOnly));
        const QByteArray bytes = stored.readAll();
        QString log;
        for (const std::u16string& line : m_frame->LogLines())
            log += QString::fromStdU16String(line) + QLatin1Char('\n');
        for (const char* secret : {"urisecret", "fieldsecret"}) {
            QVERIFY2(!bytes.contains(secret), secret);
            QVERIFY2(!log.contains(QLatin1String(secret)), secret);
            QVERIFY2(!texts[0].contains(QLatin1String(secret)), secret);
        }

        // The next dialog offers the connection again, without a password.
        CSaveDataDialog next(QStringLiteral("/data/shop.mdb"), false, nullptr);
        QCOMPARE(next.ConnectionEdit()->text(), QStringLiteral("postgresql://me@localhost/shop?host=/nonexistent-pagelens"));
        QVERIFY(next.PasswordEdit()->text().isEmpty());
    }
};

QTEST_MAIN(TestAppSave)
#include "test_app_save.moc"
