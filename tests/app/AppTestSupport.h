#pragma once
// Helpers of the desktop application's tests: an isolated environment (settings, runtime
// directory), recorders that stand in for message boxes, the browser and the save dialog, a
// headless run of the same file for comparison, and ways to drive the frame like a user.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalog/FrameCore.h"
#include "catalog/HeadlessUi.h"

class CMainFrame;
class QTreeWidgetItem;

// Private settings and runtime directories, and the desktop contacts
// replaced by recorders. One per test program.
class CAppTestEnvironment {
public:
    struct Message {
        QString text;
        MsgButtons buttons;
        MsgIcon icon;
    };

    CAppTestEnvironment();
    ~CAppTestEnvironment();

    void Reset();
    bool HasMessage(const QString& text) const;
    QStringList MessageTexts() const;

    std::vector<Message> messages;
    MsgResult yesNoAnswer = MsgResult::Yes;
    // Runs (on the user-interface thread) when a message box would be shown.
    std::function<void(const Message&)> onMessage;
    std::vector<QUrl> openedUrls;
    QString savePath;  // what the log's save dialog answers

private:
    QTemporaryDir m_runtimeDir;
};

// What the frame core shows for the same file on the in-memory user interface: the tree, the
// log and, after a click on an item, the record list or the query text. The run keeps the file
// only while it lasts (the reader holds it exclusively), so it is taken before the frame's own.
struct CHeadlessSnapshot {
    QString tree;
    QStringList log;
    QStringList headings;
    std::vector<QStringList> lines;
    QString caption;
    QString queryText;
    bool clicked = false;
};
CHeadlessSnapshot RunHeadless(const QString& path, int modeIndex = 0, const std::u16string& click = {},
                              uint8_t kind = 0);

// The first item from the top whose text is `text` and whose tag is of `kind`; TREE_ROOT when
// there is none.
TreeItem FindTagged(IFrameUi& ui, const std::u16string& text, uint8_t kind);

// Open, the path typed into the scan options dialog and OK; returns once the scan worker has
// ended. False when the dialog did not accept.
bool ScanThroughDialog(CMainFrame& frame, const QString& path, int modeIndex = 0);
// A left click in the middle of an item's label (the item is scrolled into view first).
void ClickLabel(CMainFrame& frame, TreeItem item);
// Runs `inspect` on the next modal window shown (a dialog opened by what `open` does).
void WithNextModal(const std::function<void(QWidget*)>& inspect);

QString TestFile(const char* name);
// One number from a query on a saved SQLite database; -1 when it cannot be read.
long long QueryNumber(const QString& path, const char* sql);
