// The scan options dialog, the About box, the splash screen, the single-instance guard and the
// stored look.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QToolButton>

#include "app/AboutDialog.h"
#include "app/AppImages.h"
#include "tests/app/AppTestSupport.h"
#include "app/AppTexts.h"
#include "app/InstanceGuard.h"
#include "app/MainFrame.h"
#include "app/RibbonBar.h"
#include "app/ScanOptionsDialog.h"
#include "app/SplashScreen.h"

namespace {

// Collects every entry of a combo box in index order, so comparing the result checks both the
// entries and their order; an empty box gives an empty list.
QStringList Items(QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

}  // namespace

// Each slot builds its own frame or widget, and init resets the shared environment first, so
// messages and opened URLs recorded by one slot never reach the next.
class TestAppDialogs : public QObject {
    Q_OBJECT

private:
    // Collects the message boxes and URLs that the code under test raises; slots read them back
    // through messages, MessageTexts and openedUrls.
    CAppTestEnvironment m_env;

private slots:
    // QtTest calls init before every slot, so Reset clears whatever the previous slot recorded.
    void init() { m_env.Reset(); }

    // The checks run inside a WithNextModal callback registered before the Open click, because the
    // click only returns once the modal dialog has closed; the inspected flag proves the callback
    // ran at all, so a dialog that never appeared cannot pass silently.
    void scanOptionsDialogTextsDefaultsAndKeys()
    {
        CMainFrame frame;
        frame.show();
        bool inspected = false;
        // inspected is set only as the last step, so any failed check inside the callback returns
        // early, leaves it false, and the check after the Open click reports it.
        WithNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<CScanOptionsDialog*>(modal);
            QVERIFY(dialog != nullptr);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Select File Path"));
            QCOMPARE(dialog->findChild<QGroupBox*>()->title(), QStringLiteral("File settings"));
            QStringList labels;
            // The labels are compared as one list, so a missing, extra or reordered label fails
            // the check.
            for (QLabel* label : dialog->findChildren<QLabel*>())
                labels << label->text();
            QCOMPARE(labels, (QStringList{"Select file for recovery:", "Select Recovery Mode:", "Select file version:"}));
            QCOMPARE(Items(dialog->ModeList()), (QStringList{"Standard Mode", "Advanced Mode"}));
            QCOMPARE(Items(dialog->VersionList()), (QStringList{"Auto Detect", "Access 97", "Access(2000-2010)"}));
            QCOMPARE(dialog->SystemTablesCheck()->text(), QStringLiteral("Show System Tables"));
            QCOMPARE(dialog->DeletedRecordsCheck()->text(), QStringLiteral("Show Deleted Records"));
            QCOMPARE(dialog->BrowseButton()->text(), QStringLiteral("..."));
            QCOMPARE(dialog->OkButton()->text(), QStringLiteral("OK"));
            QCOMPARE(dialog->CancelButton()->text(), QStringLiteral("Cancel"));
            QCOMPARE(dialog->findChild<QToolButton*>(QStringLiteral("modeHelp"))->toolTip(),
                     QStringLiteral("Select Standard Mode to get data from MS Access file in case of minor corruption or "
                                    "Select Advanced mode if standard mode is not showing corrupt data."));
            QCOMPARE(dialog->findChild<QToolButton*>(QStringLiteral("versionHelp"))->toolTip(),
                     QStringLiteral("Select \"Auto-Detect\" option if you do not know the version of selected MS Access "
                                    "file,select \"Access 97\" to treat selected MS Access file as Access 97(JET3) "
                                    "database or select \"Access(2000-2010) to treat selected MS Access file as "
                                    "Access(2000-2010)(JET4) database. "));
            QCOMPARE(dialog->findChild<QToolButton*>(QStringLiteral("systemTablesHelp"))->toolTip(),
                     QStringLiteral("Select this option to show system tables data during recovery process."));
            QCOMPARE(dialog->findChild<QToolButton*>(QStringLiteral("deletedRecordsHelp"))->toolTip(),
                     QStringLiteral("Select this option to show Deleted records during recovery process."));
            // Defaults on first showing: empty path, the first mode and the first version entry,
            // deleted records ticked and system tables not.
            QVERIFY(dialog->PathEdit()->text().isEmpty());
            QCOMPARE(dialog->ModeList()->currentIndex(), 0);
            QCOMPARE(dialog->VersionList()->currentIndex(), 0);
            QVERIFY(dialog->DeletedRecordsCheck()->isChecked());
            QVERIFY(!dialog->SystemTablesCheck()->isChecked());

            // Change everything; the next showing starts from the defaults again (below).
            dialog->PathEdit()->setText(TestFile("queryTestV2000.mdb"));
            dialog->ModeList()->setCurrentIndex(1);
            dialog->VersionList()->setCurrentIndex(2);
            dialog->SystemTablesCheck()->setChecked(true);
            dialog->DeletedRecordsCheck()->setChecked(false);
            QVERIFY(dialog->isVisible());
            QVERIFY(m_env.messages.empty());

            // The browse button's file dialog offers the Access files.
            WithNextModal([](QWidget* browse) {
                auto* files = qobject_cast<QFileDialog*>(browse);
                QVERIFY(files != nullptr);
                QCOMPARE(files->nameFilters(), QStringList{"Ms Access Files (*.mdb *.accdb)"});
                QCOMPARE(files->fileMode(), QFileDialog::ExistingFile);
            });
            QTest::mouseClick(dialog->BrowseButton(), Qt::LeftButton);
            QVERIFY(dialog->isVisible());
            // Cancel with every field changed: no message is raised up to this point, and after it
            // the frame reports that no file was chosen, the single text checked below.
            QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
            inspected = true;
        });
        QTest::mouseClick(frame.Ribbon()->OpenButton(), Qt::LeftButton);
        QVERIFY(inspected);
        QCOMPARE(m_env.MessageTexts(), QStringList{"Please select corrupt file to continue repair process."});

        // The next showing starts from the defaults again.
        inspected = false;
        WithNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<CScanOptionsDialog*>(modal);
            QVERIFY(dialog != nullptr);
            QVERIFY(dialog->PathEdit()->text().isEmpty());
            QCOMPARE(dialog->ModeList()->currentIndex(), 0);
            QCOMPARE(dialog->VersionList()->currentIndex(), 0);
            QVERIFY(dialog->DeletedRecordsCheck()->isChecked());
            QVERIFY(!dialog->SystemTablesCheck()->isChecked());
            inspected = true;
        });
        QTest::mouseClick(frame.Ribbon()->OpenButton(), Qt::LeftButton);
        QVERIFY(inspected);
    }

    // Return and Enter in the path field act as OK and Escape as Cancel, both with the dialog
    // opened from the keyboard shortcut.
    void scanOptionsDialogTakesEnterAsOkAndEscapeAsCancel()
    {
        CMainFrame frame;
        frame.show();
        frame.activateWindow();
        // Key clicks go to the focused widget, so the frame must be the active window before
        // Ctrl+O is sent.
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        // Enter in the path field is OK: an empty path is refused and the dialog stays; Escape
        // is Cancel.
        bool inspected = false;
        WithNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<CScanOptionsDialog*>(modal);
            QVERIFY(dialog != nullptr);
            // Being the default button is what turns Return in the line edit into a click on OK.
            QVERIFY(dialog->OkButton()->isDefault());
            // A path that does not exist is not empty yet is still refused: exactly one message,
            // and the dialog stays open.
            dialog->PathEdit()->setText(QStringLiteral("/no/such/file.mdb"));
            QTest::keyClick(dialog->PathEdit(), Qt::Key_Return);
            QVERIFY(dialog->isVisible());
            QCOMPARE(m_env.messages.size(), size_t{1});
            QTest::keyClick(dialog->PathEdit(), Qt::Key_Escape);
            QVERIFY(!dialog->isVisible());
            inspected = true;
        });
        QTest::keyClick(&frame, Qt::Key_O, Qt::ControlModifier);  // Ctrl+O is Open
        QVERIFY(inspected);
        // constLast, because the message from the refused path was recorded first.
        QCOMPARE(m_env.MessageTexts().constLast(), QStringLiteral("Please select corrupt file to continue repair process."));

        // Enter with a readable file: OK, and the scan runs.
        WithNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<CScanOptionsDialog*>(modal);
            dialog->PathEdit()->setText(TestFile("queryTestV2000.mdb"));
            // Key_Enter is the keypad key, while Return was used above, so both keys count as OK.
            QTest::keyClick(dialog->PathEdit(), Qt::Key_Enter);
        });
        // Opened by a direct call this time; WaitForWorker blocks until the scan worker is done,
        // so Result can be read afterwards.
        frame.OnOpenCommand();
        frame.WaitForWorker();
        QVERIFY(frame.Core().Result().scanned);
    }

    void startedWithAFileTheDialogShowsItsPath()
    {
        CMainFrame frame;
        frame.show();
        const QString path = TestFile("testV1997.mdb");
        QString shown;
        // The cast guard ignores any other modal, leaving shown empty, so the comparison fails if
        // the options dialog does not appear.
        WithNextModal([&](QWidget* modal) {
            if (auto* dialog = qobject_cast<CScanOptionsDialog*>(modal))
                shown = dialog->PathEdit()->text();
        });
        // OpenWithPath must prefill the dialog's path field with the given path before the dialog
        // is shown.
        frame.OpenWithPath(path);
        QCOMPARE(shown, path);
    }

    void aboutBoxShowsTheProductAndIgnoresEnterAndEscape()
    {
        CMainFrame frame;
        frame.show();
        bool closedByOk = false;
        WithNextModal([&](QWidget* modal) {
            auto* about = qobject_cast<CAboutDialog*>(modal);
            QVERIFY(about != nullptr);
            QCOMPARE(about->windowTitle(), QStringLiteral("Veltra Pagelens v20.0"));
            QCOMPARE(about->findChild<QLabel*>(QStringLiteral("aboutTitle"))->text(), QStringLiteral("Veltra Pagelens v20.0"));
            QVERIFY(!about->findChild<QLabel*>(QStringLiteral("aboutNotice"))->text().isEmpty());
            auto* company = about->findChild<QPushButton*>(QStringLiteral("companyLink"));
            auto* support = about->findChild<QPushButton*>(QStringLiteral("supportLink"));
            auto* sales = about->findChild<QPushButton*>(QStringLiteral("salesLink"));
            QCOMPARE(company->toolTip(), QStringLiteral("Company website"));
            QCOMPARE(support->toolTip(), QStringLiteral("Support email address"));
            QCOMPARE(sales->toolTip(), QStringLiteral("Sales email address"));
            // The support button's own text becomes the mailto address, and the environment
            // records the opened URL.
            QTest::mouseClick(support, Qt::LeftButton);
            QCOMPARE(m_env.openedUrls.size(), size_t{1});
            QCOMPARE(m_env.openedUrls[0].toString(), QStringLiteral("mailto:") + support->text());

            // Return and Escape must both leave the About box open; only its OK button closes it,
            // which closedByOk records.
            QTest::keyClick(about, Qt::Key_Return);
            QTest::keyClick(about, Qt::Key_Escape);
            QVERIFY(about->isVisible());
            QTest::mouseClick(about->findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
            closedByOk = !about->isVisible();
        });
        QTest::mouseClick(frame.Ribbon()->AboutButton(), Qt::LeftButton);
        QVERIFY(closedByOk);
    }

    void splashTakesTheShapeOfItsBitmapAndIgnoresClicks()
    {
        const QPixmap bitmap = AppImages::SplashBitmap();
        // The top-left pixel has the key colour, so the window mask must leave out that corner
        // while keeping the middle of the bitmap.
        QCOMPARE(bitmap.toImage().pixelColor(0, 0), AppImages::KeyColour);
        // No parent is given, so the test owns the splash and deletes it at the end.
        CSplashScreen* splash = CSplashScreen::ShowSplash(nullptr, bitmap);
        QVERIFY(splash->isVisible());
        QVERIFY(splash->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!splash->mask().contains(QPoint(0, 0)));
        QVERIFY(splash->mask().contains(QPoint(bitmap.width() / 2, bitmap.height() / 2)));
        // A click in the middle of the splash must not close it.
        QTest::mouseClick(splash, Qt::LeftButton, Qt::NoModifier, QPoint(bitmap.width() / 2, bitmap.height() / 2));
        QVERIFY(splash->isVisible());
        delete splash;
    }

    void secondInstanceShowsItsMessage()
    {
        // The first guard takes the single-instance lock and raises no message.
        CInstanceGuard first;
        QVERIFY(CheckSingleInstance(first));
        QVERIFY(m_env.messages.empty());
        {
            CInstanceGuard second;
            QVERIFY(!CheckSingleInstance(second));
            QCOMPARE(m_env.MessageTexts(), QStringList{"Another instance of application is already running"});
            QCOMPARE(m_env.messages[0].icon, MsgIcon::Information);
        }
        QVERIFY(CInstanceGuard::LockPath().endsWith(QStringLiteral("{VeltranePAGELENS_EXE_RUNNING1}")));
    }

    void applicationLookIsStoredWith215AsDefault()
    {
        // The key is removed so that the frame falls back to its default.
        QSettings().remove(QStringLiteral("ApplicationLook"));
        {
            CMainFrame frame;
            QCOMPARE(frame.ApplicationLook(), 215);
        }
        QCOMPARE(QSettings().value(QStringLiteral("ApplicationLook")).toInt(), 215);
        // A stored value takes precedence over the default when the next frame is built.
        QSettings().setValue(QStringLiteral("ApplicationLook"), 212);
        CMainFrame frame;
        QCOMPARE(frame.ApplicationLook(), 212);
    }
};

QTEST_MAIN(TestAppDialogs)
#include "test_app_dialogs.moc"
