#pragma once
// What the frame's UI-free core needs from a user interface: the "Folder List" tree, the record
// list and the query text box, the log, the caption bar, the progress bar, message boxes, the
// dialogs and a way to start a worker.
//
// Workers call these operations from their own thread. An implementation that has a
// user-interface thread runs each call there and returns only when it has been carried out
// (blocking hand-over); a headless implementation may run everything on one thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "catalog/RecordLines.h"
#include "catalog/RecordRows.h"
#include "catalog/TreeNodeData.h"

// The frame message by which the tree reports a left click on an item's label (lParam: the
// item); the frame's other messages come from the reader's link.
enum : unsigned { WM_TREE_ITEM_CLICKED = 0x496 };

enum class MsgButtons { Ok, YesNo };
enum class MsgIcon { Information, Question };
enum class MsgResult { Ok, Yes, No };

class IFrameUi {
public:
    virtual ~IFrameUi() = default;

    // ---- tree ----
    // Inserts an item with image 0 as the first child of parent (TREE_ROOT: top level).
    virtual TreeItem TreeInsertFirst(TreeItem parent, const std::u16string& text) = 0;
    // The same as the last child of parent.
    virtual TreeItem TreeInsertLast(TreeItem parent, const std::u16string& text) = 0;
    virtual void TreeSetTag(TreeItem item, const TreeNodeData& tag) = 0;
    virtual std::optional<TreeNodeData> TreeGetTag(TreeItem item) = 0;
    virtual void TreeClearTag(TreeItem item) = 0;
    virtual void TreeSetCheck(TreeItem item, bool checked) = 0;
    // Whether the item's check box is ticked (fully or, for a parent, in part).
    virtual bool TreeGetCheck(TreeItem item) = 0;
    virtual void TreeExpand(TreeItem item) = 0;
    virtual void TreeSelect(TreeItem item) = 0;
    virtual void TreeDeleteAll() = 0;
    virtual std::u16string TreeGetText(TreeItem item) = 0;
    // TREE_ROOT for a top-level item.
    virtual TreeItem TreeGetParent(TreeItem item) = 0;
    // Children from the top down; TREE_ROOT gives the top-level items.
    virtual std::vector<TreeItem> TreeGetChildren(TreeItem parent) = 0;

    // ---- record list ----
    virtual void RecordInsertColumn(int index, const std::u16string& heading, int width) = 0;
    virtual void RecordDeleteColumn(int index) = 0;
    virtual int RecordColumnCount() = 0;
    // Appends lines at the end of the list.
    virtual void RecordAppendLines(CRecordLines&& lines) = 0;
    // True when the list takes lines as the places of their rows (RecordAppendRows) and makes
    // their texts when it shows them; false when it takes texts only.
    virtual bool RecordTakesRowPlaces() { return false; }
    // Appends lines given as the places of their rows; a list that keeps texts takes the
    // lines' texts.
    virtual void RecordAppendRows(CRecordRows&& rows)
    {
        RecordAppendLines(rows.ToLines());
        rows.Clear();
    }
    virtual void RecordDeleteAllLines() = 0;
    virtual size_t RecordLineCount() = 0;
    virtual std::u16string RecordGetCell(size_t line, int column) = 0;

    // ---- record pane: the record list and the read-only query text box share one place ----
    // true: the record list is shown and the text box hidden; false: the other way round.
    virtual void ShowRecordList(bool listVisible) = 0;
    virtual void SetQueryText(const std::u16string& text) = 0;
    // A VBA module's source in the text box's place (read-only, monospace) and its line count
    // in the status bar; SetQueryText shows query text again.
    virtual void ShowSourceText(const std::u16string& text, size_t lines)
    {
        (void)lines;
        ShowRecordList(false);
        SetQueryText(text);
    }

    // ---- log pane ----
    virtual void LogAppend(const std::u16string& line) = 0;
    virtual void LogClear() = 0;
    virtual std::vector<std::u16string> LogLines() = 0;

    // ---- caption bar and progress bar ----
    virtual void ShowCaption(const std::u16string& text) = 0;
    virtual void ProgressShow(bool visible) = 0;
    virtual void ProgressSetRange(int64_t lower, int64_t upper) = 0;
    virtual void ProgressSetPos(int64_t pos) = 0;

    // ---- messages and dialogs ----
    // A message box with the caption "Veltra Pagelens v20.0".
    virtual MsgResult MessageBox(const std::u16string& text, MsgButtons buttons, MsgIcon icon) = 0;
    // Shows the scan options dialog; true when it was accepted (the core's AcceptScanOptions
    // has then succeeded).
    virtual bool RunScanOptionsDialog() = 0;
    // Asks where to save the log; the empty path when the user cancelled.
    virtual std::string AskSaveLogPath() = 0;
    virtual void OpenHelpPage() = 0;

    // ---- workers and the application ----
    // Runs work on a worker thread (a headless implementation may run it at once).
    virtual void StartWorker(std::function<void()> work) = 0;
    virtual void RequestQuit(int exitCode) = 0;
};
