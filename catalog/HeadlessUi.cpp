/*
 * Keeps the frame's tree, record list, log, dialogs and workers in plain containers so the core
 * can run without a window. Tree items live in a map keyed by handles counted up from 1. Each
 * parent lists its children in insertion order, and TreeGetChildren, FindItemByText and DumpTree
 * read that list reversed to get top-down order. Record lines stay in the blocks they were handed
 * over in, with each block's first line index, so RecordGetCell finds a line by binary search.
 * Message boxes, dialogs and workers follow the public fields set before the calls.
 */
#include "catalog/HeadlessUi.h"

#include <algorithm>
#include <utility>

CHeadlessUi::Item* CHeadlessUi::Find(TreeItem item)
{
    auto it = m_items.find(item);
    return it == m_items.end() ? nullptr : &it->second;
}

const CHeadlessUi::Item* CHeadlessUi::FindItem(TreeItem item) const
{
    auto it = m_items.find(item);
    return it == m_items.end() ? nullptr : &it->second;
}

TreeItem CHeadlessUi::TreeInsertFirst(TreeItem parent, const std::u16string& text)
{
    return Insert(parent, text, true);
}

TreeItem CHeadlessUi::TreeInsertLast(TreeItem parent, const std::u16string& text)
{
    return Insert(parent, text, false);
}

TreeItem CHeadlessUi::Insert(TreeItem parent, const std::u16string& text, bool first)
{
    std::vector<TreeItem>* siblings = &m_topAdded;
    // An unknown parent inserts nothing and returns TREE_ROOT.
    if (parent != TREE_ROOT) {
        Item* p = Find(parent);
        if (p == nullptr)
            return TREE_ROOT;
        siblings = &p->childrenAdded;
    }
    // TreeDeleteAll does not reset the counter, so a handle from before it is never given out
    // again and is unknown afterwards.
    const TreeItem handle = m_nNextItem++;
    Item item;
    item.text = text;
    item.parent = parent;
    m_items.emplace(handle, std::move(item));
    // The list holds the items in the order of insertion and is shown reversed.
    if (first)
        siblings->push_back(handle);
    else
        siblings->insert(siblings->begin(), handle);
    return handle;
}

void CHeadlessUi::TreeSetTag(TreeItem item, const TreeNodeData& tag)
{
    if (Item* p = Find(item))
        p->tag = tag;
}

std::optional<TreeNodeData> CHeadlessUi::TreeGetTag(TreeItem item)
{
    const Item* p = Find(item);
    return p != nullptr ? p->tag : std::nullopt;
}

void CHeadlessUi::TreeClearTag(TreeItem item)
{
    if (Item* p = Find(item))
        p->tag.reset();
}

void CHeadlessUi::TreeSetCheck(TreeItem item, bool checked)
{
    if (Item* p = Find(item))
        p->checked = checked;
}

bool CHeadlessUi::TreeGetCheck(TreeItem item)
{
    const Item* p = Find(item);
    return p != nullptr && p->checked;
}

void CHeadlessUi::TreeExpand(TreeItem item)
{
    if (Item* p = Find(item))
        p->expanded = true;
}

void CHeadlessUi::TreeSelect(TreeItem item)
{
    // Clearing the old flag first keeps at most one item marked; selecting an unknown handle
    // leaves nothing selected.
    if (Item* old = Find(m_selectedItem))
        old->selected = false;
    Item* p = Find(item);
    m_selectedItem = p != nullptr ? item : TREE_ROOT;
    if (p != nullptr)
        p->selected = true;
}

void CHeadlessUi::TreeDeleteAll()
{
    m_items.clear();
    m_topAdded.clear();
    m_selectedItem = TREE_ROOT;
}

std::u16string CHeadlessUi::TreeGetText(TreeItem item)
{
    const Item* p = Find(item);
    return p != nullptr ? p->text : std::u16string();
}

TreeItem CHeadlessUi::TreeGetParent(TreeItem item)
{
    const Item* p = Find(item);
    return p != nullptr ? p->parent : TREE_ROOT;
}

std::vector<TreeItem> CHeadlessUi::TreeGetChildren(TreeItem parent)
{
    const std::vector<TreeItem>* added = &m_topAdded;
    if (parent != TREE_ROOT) {
        const Item* p = Find(parent);
        if (p == nullptr)
            return {};
        added = &p->childrenAdded;
    }
    // Every item is inserted as the first child, so the last one added is on top.
    return std::vector<TreeItem>(added->rbegin(), added->rend());
}

TreeItem CHeadlessUi::FindItemByText(const std::u16string& text)
{
    std::vector<TreeItem> stack = TreeGetChildren(TREE_ROOT);
    // Reversed so the top item is at the back and popped first; for top items A over B, with A's
    // children C over D, the visits are A, C, D, B.
    std::reverse(stack.begin(), stack.end());
    while (!stack.empty()) {
        const TreeItem item = stack.back();
        stack.pop_back();
        const Item* p = Find(item);
        if (p == nullptr)
            continue;
        if (p->text == text)
            return item;
        // Children pushed bottom first, so the top child is visited next.
        stack.insert(stack.end(), p->childrenAdded.begin(), p->childrenAdded.end());
    }
    return TREE_ROOT;
}

void CHeadlessUi::RecordInsertColumn(int index, const std::u16string& heading, int width)
{
    // A negative index inserts at the front and one past the end appends: with 3 columns, index -2
    // gives 0 and index 7 gives 3.
    const size_t at = std::clamp<size_t>(static_cast<size_t>(std::max(index, 0)), 0, m_columns.size());
    m_columns.insert(m_columns.begin() + static_cast<std::ptrdiff_t>(at), Column{heading, width});
}

void CHeadlessUi::RecordDeleteColumn(int index)
{
    // An index outside the columns is ignored.
    if (index >= 0 && static_cast<size_t>(index) < m_columns.size())
        m_columns.erase(m_columns.begin() + index);
}

void CHeadlessUi::RecordAppendLines(CRecordLines&& lines)
{
    // Skipping empty blocks keeps the first-line indexes strictly increasing, which
    // RecordGetCell's binary search needs to land on the block that holds a line.
    if (lines.Empty())
        return;
    // A block's first line is the count before it: after blocks of 100 and 150 lines, the third
    // starts at 250.
    m_blockFirstLines.push_back(m_nLineCount);
    m_nLineCount += lines.LineCount();
    m_lineBlocks.push_back(std::move(lines));
    lines.Clear();
}

const CRecordLines& CHeadlessUi::Lines()
{
    // An empty list gets one empty block so there is always a front to return.
    if (m_lineBlocks.empty())
        m_lineBlocks.emplace_back();
    if (m_lineBlocks.size() > 1) {
        CRecordLines joined;
        for (CRecordLines& block : m_lineBlocks)
            joined.Append(std::move(block));
        m_lineBlocks.clear();
        m_lineBlocks.push_back(std::move(joined));
    }
    // After the join one block holds every line and starts at 0.
    m_blockFirstLines.assign(1, 0);
    return m_lineBlocks.front();
}

void CHeadlessUi::RecordDeleteAllLines()
{
    m_lineBlocks.clear();
    m_blockFirstLines.clear();
    m_nLineCount = 0;
}

std::u16string CHeadlessUi::RecordGetCell(size_t line, int column)
{
    // A list shows no cell of a column that it does not have.
    if (column < 0 || column >= RecordColumnCount())
        return {};
    // This check also covers an empty list, where there may be no block to index.
    if (line >= m_nLineCount)
        return {};
    const auto next = std::upper_bound(m_blockFirstLines.begin(), m_blockFirstLines.end(), line);
    const size_t block = static_cast<size_t>(next - m_blockFirstLines.begin()) - 1;
    return std::u16string(m_lineBlocks[block].Cell(line - m_blockFirstLines[block], column));
}

void CHeadlessUi::LogAppend(const std::u16string& line)
{
    m_logLines.push_back(line);
    // The line is stored before the callback runs, so LogLines called from it already includes it.
    if (m_onLogLine)
        m_onLogLine(line);
}

void CHeadlessUi::ProgressSetRange(int64_t lower, int64_t upper)
{
    m_nProgressLower = lower;
    m_nProgressUpper = upper;
}

MsgResult CHeadlessUi::MessageBox(const std::u16string& text, MsgButtons buttons, MsgIcon icon)
{
    m_messages.push_back(Message{text, buttons, icon});
    // The callback gets a copy, so a message box shown from within it, which may grow m_messages,
    // cannot leave it with a stale reference.
    const Message recorded = m_messages.back();
    if (m_onMessage)
        m_onMessage(recorded);
    return buttons == MsgButtons::YesNo ? m_yesNoAnswer : MsgResult::Ok;
}

bool CHeadlessUi::RunScanOptionsDialog()
{
    ++m_nScanDialogsShown;
    // The count rises even when no callback is set and the dialog counts as cancelled.
    return m_scanOptionsDialog ? m_scanOptionsDialog() : false;
}

void CHeadlessUi::StartWorker(std::function<void()> work)
{
    // Deferred workers are counted when started, not when run.
    ++m_nWorkersStarted;
    if (m_bDeferWorkers) {
        m_pendingWorkers.push_back(std::move(work));
        return;
    }
    if (work)
        work();
}

void CHeadlessUi::RunPendingWorkers()
{
    while (!m_pendingWorkers.empty()) {
        // The work leaves the queue before it runs, so deferred workers it starts go behind and
        // this loop runs them too.
        std::function<void()> work = std::move(m_pendingWorkers.front());
        m_pendingWorkers.pop_front();
        if (work)
            work();
    }
}

namespace {

void DumpItems(IFrameUi& ui, TreeItem parent, int depth, std::u16string& out)
{
    for (TreeItem item : ui.TreeGetChildren(parent)) {
        std::u16string text = ui.TreeGetText(item);
        if (text.size() >= 2 && text.compare(text.size() - 2, 2, u" \n") == 0)
            text.resize(text.size() - 2);
        // Each level adds two blanks, and an item's children follow it before its next sibling.
        out.append(static_cast<size_t>(depth) * 2, u' ');
        out += text;
        out += u'\n';
        DumpItems(ui, item, depth + 1, out);
    }
}

}  // namespace

std::u16string DumpTree(IFrameUi& ui)
{
    std::u16string out;
    DumpItems(ui, TREE_ROOT, 0, out);
    return out;
}
