/*
 * Supports the desktop application's tests. CAppTestEnvironment gives each test program private
 * settings and a private runtime directory, and it replaces the message box, browser and save-path
 * services with recorders that tests read and steer. Reset must run between tests. Other helpers
 * run the frame core headless on a file for comparison, search the tree depth first, and drive
 * dialogs through WithNextModal. A timer posted by WithNextModal fires inside the modal dialog's
 * own event loop.
 */
#include "tests/app/AppTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "app/AppServices.h"
#include "app/AppTexts.h"
#include "app/FolderTree.h"
#include "app/MainFrame.h"
#include "app/RibbonBar.h"
#include "app/ScanOptionsDialog.h"
#include "tests/support/ScanSession.h"
#include "tests/support/SqliteQuery.h"
#include "tests/support/TestData.h"

CAppTestEnvironment::CAppTestEnvironment()
{
    // Settings and the single-instance lock live in this program's own directory, so test
    // programs running side by side never share them.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_runtimeDir.filePath(QStringLiteral("config")));
    // The organisation and application names pick the settings file under the redirected path, so
    // a default-constructed QSettings in a test reads this program's private file.
    QCoreApplication::setOrganizationName(AppText::SettingsOrganisation);
    QCoreApplication::setApplicationName(AppText::SettingsApplication);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtimeDir.path()));

    // The message is stored before onMessage runs, so the callback also sees it in messages. A
    // YesNo box answers yesNoAnswer, and every other box answers Ok.
    AppServices::MessageHook() = [this](const QString& text, MsgButtons buttons, MsgIcon icon) {
        messages.push_back({text, buttons, icon});
        if (onMessage)
            onMessage(messages.back());
        return buttons == MsgButtons::YesNo ? yesNoAnswer : MsgResult::Ok;
    };
    AppServices::UrlHook() = [this](const QUrl& url) {
        openedUrls.push_back(url);
        return true;
    };
    // savePath is empty after Reset, unless a test sets it first.
    AppServices::SavePathHook() = [this] { return savePath; };
}

// The hooks capture this, so they are cleared here to keep the services from calling into a
// destroyed environment.
CAppTestEnvironment::~CAppTestEnvironment()
{
    AppServices::MessageHook() = nullptr;
    AppServices::UrlHook() = nullptr;
    AppServices::SavePathHook() = nullptr;
}

// These are the values each test starts from: no recorded messages or URLs, no callback, Yes for
// YesNo questions, and no save path.
void CAppTestEnvironment::Reset()
{
    messages.clear();
    openedUrls.clear();
    onMessage = nullptr;
    yesNoAnswer = MsgResult::Yes;
    savePath.clear();
}

bool CAppTestEnvironment::HasMessage(const QString& text) const
{
    return MessageTexts().contains(text);
}

QStringList CAppTestEnvironment::MessageTexts() const
{
    QStringList texts;
    for (const auto& m : messages)
        texts << m.text;
    return texts;
}

CHeadlessSnapshot RunHeadless(const QString& path, int modeIndex, const std::u16string& click, uint8_t kind)
{
    CScanSession session(QFile::encodeName(path).toStdString(), ScanSessionOptions{modeIndex, 0, false, true});
    CHeadlessUi& ui = session.ui;
    CFrameCore& core = session.core;
    CHeadlessSnapshot snapshot;
    // snapshot.clicked stays false when no text is given or when no item matches both the text and
    // the kind.
    if (!click.empty()) {
        const TreeItem item = FindTagged(ui, click, kind);
        if (item != TREE_ROOT) {
            core.OnTreeItemClicked(item);
            snapshot.clicked = true;
        }
    }
    snapshot.tree = QString::fromStdU16String(DumpTree(ui));
    for (const auto& line : ui.m_logLines)
        snapshot.log << QString::fromStdU16String(line);
    for (const auto& column : ui.Columns())
        snapshot.headings << QString::fromStdU16String(column.heading);
    // Each line holds one cell per column, read through RecordGetCell in column order.
    for (size_t r = 0; r < ui.Lines().LineCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < static_cast<int>(ui.Columns().size()); ++c)
            cells << QString::fromStdU16String(ui.RecordGetCell(r, c));
        snapshot.lines.push_back(cells);
    }
    snapshot.caption = QString::fromStdU16String(ui.m_strCaption);
    snapshot.queryText = QString::fromStdU16String(ui.m_strQueryText);
    return snapshot;
}

TreeItem FindTagged(IFrameUi& ui, const std::u16string& text, uint8_t kind)
{
    // The lambda is held in a std::function so it can call itself. It checks an item before that
    // item's children, and those children before the item's later siblings. An item without a tag
    // never matches.
    std::function<TreeItem(TreeItem)> find = [&](TreeItem parent) -> TreeItem {
        for (TreeItem item : ui.TreeGetChildren(parent)) {
            const auto tag = ui.TreeGetTag(item);
            if (ui.TreeGetText(item) == text && tag && tag->kind == kind)
                return item;
            if (TreeItem found = find(item); found != TREE_ROOT)
                return found;
        }
        return TREE_ROOT;
    };
    return find(TREE_ROOT);
}

void WithNextModal(const std::function<void(QWidget*)>& inspect)
{
    // A zero-time timer runs only once the event loop spins again. When the modal is opened with
    // its own loop, that is while the dialog is showing.
    QTimer::singleShot(0, [inspect] {
        QWidget* modal = QApplication::activeModalWidget();
        inspect(modal);
        // Never leave a dialog open: a test that failed inside must not hang in its loop.
        if (modal != nullptr && modal->isVisible())
            modal->close();
    });
}

bool ScanThroughDialog(CMainFrame& frame, const QString& path, int modeIndex)
{
    bool accepted = false;
    // This must be queued before the Open click, because the dialog blocks until it is closed. Any
    // other modal is left alone here and closed by WithNextModal.
    WithNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<CScanOptionsDialog*>(modal);
        if (dialog == nullptr)
            return;
        dialog->PathEdit()->setText(path);
        dialog->ModeList()->setCurrentIndex(modeIndex);
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
        // The dialog counts as accepted when the OK click has hidden it.
        accepted = !dialog->isVisible();
    });
    QTest::mouseClick(frame.Ribbon()->OpenButton(), Qt::LeftButton);
    frame.WaitForWorker();
    return accepted;
}

void ClickLabel(CMainFrame& frame, TreeItem item)
{
    CFolderTree* tree = frame.Tree();
    QTreeWidgetItem* node = tree->ItemOf(item);
    // When this check fails, QVERIFY returns from the function before the click.
    QVERIFY(node != nullptr);
    tree->scrollToItem(node);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->LabelRect(node).center());
}

long long QueryNumber(const QString& path, const char* sql)
{
    // The path is converted to the local file-system encoding and passed to the std::string
    // overload.
    return QueryNumber(QFile::encodeName(path).toStdString(), sql);
}

QString TestFile(const char* name)
{
    return QString::fromStdString(TestDataPath(name));
}
