#pragma once
// The frame's user interface kept in memory: the tree, the record grid, the log, the caption,
// the progress bar and the answers of message boxes and dialogs. It serves the command-line
// front end and the tests. Workers run at once on the calling thread (or are held back until
// RunPendingWorkers when deferWorkers is set), so every call happens on one thread.

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "catalog/FrameUi.h"

class CHeadlessUi : public IFrameUi {
public:
    struct Item {
        std::u16string text;
        std::optional<TreeNodeData> tag;
        bool checked = false;
        bool expanded = false;
        bool selected = false;
        TreeItem parent = TREE_ROOT;
        std::vector<TreeItem> childrenAdded;  // in the order of insertion (shown reversed)
    };
    struct Column {
        std::u16string heading;
        int width = 0;
    };
    struct Message {
        std::u16string text;
        MsgButtons buttons = MsgButtons::Ok;
        MsgIcon icon = MsgIcon::Information;
    };

    // ---- tree ----
    TreeItem TreeInsertFirst(TreeItem parent, const std::u16string& text) override;
    TreeItem TreeInsertLast(TreeItem parent, const std::u16string& text) override;
    void TreeSetTag(TreeItem item, const TreeNodeData& tag) override;
    std::optional<TreeNodeData> TreeGetTag(TreeItem item) override;
    void TreeClearTag(TreeItem item) override;
    void TreeSetCheck(TreeItem item, bool checked) override;
    bool TreeGetCheck(TreeItem item) override;
    void TreeExpand(TreeItem item) override;
    void TreeSelect(TreeItem item) override;
    void TreeDeleteAll() override;
    std::u16string TreeGetText(TreeItem item) override;
    TreeItem TreeGetParent(TreeItem item) override;
    std::vector<TreeItem> TreeGetChildren(TreeItem parent) override;

    // ---- record list ----
    void RecordInsertColumn(int index, const std::u16string& heading, int width) override;
    void RecordDeleteColumn(int index) override;
    int RecordColumnCount() override { return static_cast<int>(m_columns.size()); }
    void RecordAppendLines(CRecordLines&& lines) override;
    bool RecordTakesRowPlaces() override { return m_bTakeRowPlaces; }
    void RecordDeleteAllLines() override;
    size_t RecordLineCount() override { return m_nLineCount; }
    std::u16string RecordGetCell(size_t line, int column) override;

    // ---- record pane ----
    void ShowRecordList(bool listVisible) override { m_bRecordListVisible = listVisible; }
    void SetQueryText(const std::u16string& text) override
    {
        m_strQueryText = text;
        m_nSourceLines = 0;
    }
    void ShowSourceText(const std::u16string& text, size_t lines) override
    {
        IFrameUi::ShowSourceText(text, lines);
        m_nSourceLines = lines;
    }
    // The line count of the module source shown last; 0 after query text.
    size_t m_nSourceLines = 0;

    // ---- log ----
    void LogAppend(const std::u16string& line) override;
    void LogClear() override { m_logLines.clear(); }
    std::vector<std::u16string> LogLines() override { return m_logLines; }

    // ---- caption and progress ----
    void ShowCaption(const std::u16string& text) override { m_strCaption = text; }
    void ProgressShow(bool visible) override { m_bProgressVisible = visible; }
    void ProgressSetRange(int64_t lower, int64_t upper) override;
    void ProgressSetPos(int64_t pos) override { m_nProgressPos = pos; }

    // ---- messages and dialogs ----
    MsgResult MessageBox(const std::u16string& text, MsgButtons buttons, MsgIcon icon) override;
    bool RunScanOptionsDialog() override;
    std::string AskSaveLogPath() override { return m_strSaveLogPath; }
    void OpenHelpPage() override { ++m_nHelpPagesOpened; }

    // ---- workers and the application ----
    void StartWorker(std::function<void()> work) override;
    void RequestQuit(int exitCode) override { m_exitCode = exitCode; }

    // ---- inspection and set-up (tests, command line) ----
    const Item* FindItem(TreeItem item) const;
    // The first item (top down, depth first) whose text is `text`, or TREE_ROOT.
    TreeItem FindItemByText(const std::u16string& text);
    // Runs the workers held back while deferWorkers was set, oldest first.
    void RunPendingWorkers();
    size_t PendingWorkerCount() const { return m_pendingWorkers.size(); }
    // All lines of the record list as one block (joins the blocks once; prefer LineBlocks).
    const CRecordLines& Lines();
    // The lines of the record list in the blocks in which they arrived, oldest first.
    const std::vector<CRecordLines>& LineBlocks() const { return m_lineBlocks; }
    const std::vector<Column>& Columns() const { return m_columns; }

    // Answer of Yes/No message boxes.
    MsgResult m_yesNoAnswer = MsgResult::Yes;
    // The scan options dialog: returns whether it ended with OK (typically after calling the
    // core's AcceptScanOptions). Without a callback the dialog is cancelled.
    std::function<bool()> m_scanOptionsDialog;
    // Called after each message box was recorded (its answer already chosen).
    std::function<void(const Message&)> m_onMessage;
    // Called after each log line was appended.
    std::function<void(const std::u16string&)> m_onLogLine;
    std::string m_strSaveLogPath;
    bool m_bDeferWorkers = false;
    // Whether the record loader hands over the places of the rows (their texts are then made
    // at once and kept as any other lines).
    bool m_bTakeRowPlaces = false;

    std::vector<Message> m_messages;
    std::vector<std::u16string> m_logLines;
    std::u16string m_strCaption;
    std::u16string m_strQueryText;
    bool m_bRecordListVisible = false;
    bool m_bProgressVisible = false;
    int64_t m_nProgressLower = 0;
    int64_t m_nProgressUpper = 100;
    int64_t m_nProgressPos = 0;
    int m_nScanDialogsShown = 0;
    int m_nHelpPagesOpened = 0;
    int m_nWorkersStarted = 0;
    std::optional<int> m_exitCode;
    TreeItem m_selectedItem = TREE_ROOT;

private:
    Item* Find(TreeItem item);
    TreeItem Insert(TreeItem parent, const std::u16string& text, bool first);

    std::unordered_map<TreeItem, Item> m_items;
    std::vector<TreeItem> m_topAdded;  // top-level items in the order of insertion
    TreeItem m_nNextItem = 1;
    std::vector<Column> m_columns;
    // Blocks are kept as handed over, so a million lines are never copied into one buffer.
    std::vector<CRecordLines> m_lineBlocks;
    std::vector<size_t> m_blockFirstLines;  // per block: index of its first line
    size_t m_nLineCount = 0;
    std::deque<std::function<void()>> m_pendingWorkers;
};

// The tree as text, top to bottom: one item per line, two blanks of indent per level, the
// item's text as is except that a trailing " \n" (the end of a relationship item's text) is
// left off. Lines end in "\n".
std::u16string DumpTree(IFrameUi& ui);
