// The password of a file encrypted with one, in the viewer: the dialog (no echo until "Show
// password", OK and Cancel), a wrong password said and asked again, Cancel leaving the open
// file as it was, and the password in no log line and no message.

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTest>

#include <functional>

#include "app/MainFrame.h"
#include "app/PasswordDialog.h"
#include "app/RibbonBar.h"
#include "app/ScanOptionsDialog.h"
#include "reader/SelectReader.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/EncryptedFiles.h"

namespace {

// Opens `path` through the scan options dialog and answers each password dialog with the
// next of `answers` (an empty answer: Cancel). The options dialog is closed afterwards if it
// is still open. Returns how many password dialogs were shown.
int OpenWithPasswords(CMainFrame& frame, const QString& path, const QStringList& answers)
{
    int asked = 0;
    std::function<void()> answerNext = [&] {
        WithNextModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<CPasswordDialog*>(modal);
            if (dialog == nullptr)
                return;
            const QString answer = answers.value(asked);
            ++asked;
            if (asked < answers.size())
                answerNext();
            if (answer.isEmpty()) {
                QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
                return;
            }
            QTest::keyClicks(dialog->PasswordEdit(), answer);
            QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
        });
    };
    WithNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<CScanOptionsDialog*>(modal);
        if (dialog == nullptr)
            return;
        dialog->PathEdit()->setText(path);
        answerNext();
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    });
    QTest::mouseClick(frame.Ribbon()->OpenButton(), Qt::LeftButton);
    frame.WaitForWorker();
    return asked;
}

QStringList TableNames(CMainFrame& frame)
{
    QStringList names;
    const TreeItem tables = frame.Core().TablesRoot();
    if (tables != 0)
        for (TreeItem item : frame.TreeGetChildren(tables))
            names << QString::fromStdU16String(frame.TreeGetText(item));
    return names;
}

}  // namespace

class TestAppPassword : public QObject {
    Q_OBJECT

private:
    CAppTestEnvironment m_env;
    std::unique_ptr<CMainFrame> m_frame;

private slots:
    void init()
    {
        m_env.Reset();
        m_frame = std::make_unique<CMainFrame>();
        m_frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
    }

    void cleanup() { m_frame.reset(); }

    void dialogHidesThePasswordUntilShownAndHandsItOver()
    {
        CPasswordDialog dialog(QStringLiteral("/data/secret.accdb"), nullptr);
        QCOMPARE(dialog.PasswordEdit()->echoMode(), QLineEdit::Password);
        QCOMPARE(dialog.ShowPasswordCheck()->text(), QStringLiteral("Show password"));
        QVERIFY(!dialog.ShowPasswordCheck()->isChecked());
        QCOMPARE(dialog.OkButton()->text().remove(u'&'), QStringLiteral("OK"));
        QCOMPARE(dialog.CancelButton()->text().remove(u'&'), QStringLiteral("Cancel"));
        dialog.ShowPasswordCheck()->setChecked(true);
        QCOMPARE(dialog.PasswordEdit()->echoMode(), QLineEdit::Normal);
        dialog.ShowPasswordCheck()->setChecked(false);
        QCOMPARE(dialog.PasswordEdit()->echoMode(), QLineEdit::Password);
        dialog.PasswordEdit()->insert(QStringLiteral("s\u00E9cret"));
        const CSecretString password = dialog.TakePassword();
        QCOMPARE(QByteArray(password.Data(), static_cast<int>(password.Size())), QByteArray("s\xC3\xA9" "cret"));
        QVERIFY(dialog.PasswordEdit()->text().isEmpty());
    }

    void wrongPasswordIsSaidAndCancelLeavesTheOpenFileAsItWas()
    {
        QVERIFY(ScanThroughDialog(*m_frame, TestFile("testV2007.accdb")));
        const QStringList before = TableNames(*m_frame);
        const std::string pathBefore = m_frame->Core().Options().filePath;
        QVERIFY(!before.isEmpty());
        m_env.Reset();

        const EncryptedFixture& f = EncryptedFixtures().front();
        const QString encrypted = QString::fromStdString(EncryptedFixturePath(f));
        QCOMPARE(OpenWithPasswords(*m_frame, encrypted, {QStringLiteral("wrong"), QString()}), 2);
        QVERIFY(m_env.HasMessage(QString::fromStdU16String(MSG_WRONG_PASSWORD)));
        QCOMPARE(TableNames(*m_frame), before);
        QCOMPARE(m_frame->Core().Options().filePath, pathBefore);
        QVERIFY(m_frame->Core().Reader() != nullptr);
        QVERIFY(!m_frame->Core().Reader()->IsEncrypted());
    }

    void rightPasswordScansTheFileAndIsNowhereToBeSeen()
    {
        const EncryptedFixture& f = EncryptedFixtures()[1];
        const QString path = QString::fromStdString(EncryptedFixturePath(f));
        QCOMPARE(OpenWithPasswords(*m_frame, path, {QString::fromUtf8(f.password)}), 1);
        QVERIFY(TableNames(*m_frame).contains(QString::fromUtf8(f.table)));
        QVERIFY(m_frame->Core().Reader()->IsEncrypted());
        const QString password = QString::fromUtf8(f.password);
        for (const std::u16string& line : m_frame->LogLines())
            QVERIFY2(!QString::fromStdU16String(line).contains(password), "a log line holds the password");
        for (const QString& text : m_env.MessageTexts())
            QVERIFY2(!text.contains(password), "a message holds the password");
    }
};

QTEST_MAIN(TestAppPassword)
#include "test_app_password.moc"
