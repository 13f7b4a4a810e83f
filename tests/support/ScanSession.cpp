/*
 * Runs the Open command of a frame core with the options dialog answered in code, then reads what
 * the scan put in the tree. Run must come first: TableItems is empty while the tables root is 0,
 * and LoadTable clicks an item and collects the columns and line blocks that the click leaves in
 * the user interface.
 */
#include "ScanSession.h"

bool CScanSession::Run(const std::string& path, const ScanSessionOptions& options)
{
    bool accepted = false;
    // The lambda captures `accepted` by reference and is reset after OnOpen, so a later dialog
    // call cannot reach the dead local.
    ui.m_scanOptionsDialog = [&] {
        accepted = core.AcceptScanOptions(path, options.modeIndex, options.versionChoice, options.showSystemTables,
                                          options.showDeletedRecords) == CFrameCore::AcceptResult::Accepted;
        return accepted;
    };
    core.OnOpen();
    ui.m_scanOptionsDialog = nullptr;
    // False also when the options were accepted but the tree has no tables root or the core is
    // still busy.
    return accepted && core.TablesRoot() != 0 && !core.IsBusy();
}

std::vector<std::pair<std::u16string, TreeItem>> CScanSession::TableItems()
{
    std::vector<std::pair<std::u16string, TreeItem>> items;
    if (core.TablesRoot() == 0)
        return items;
    for (TreeItem item : ui.TreeGetChildren(core.TablesRoot())) {
        const auto tag = ui.TreeGetTag(item);
        if (tag && tag->kind == NodeTable)
            items.emplace_back(ui.TreeGetText(item), item);
    }
    return items;
}

TreeItem CScanSession::FindTable(const std::u16string& text)
{
    // With duplicate names the first item from the top wins.
    for (const auto& [name, item] : TableItems())
        if (name == text)
            return item;
    return TREE_ROOT;
}

RecordGrid CScanSession::LoadTable(TreeItem item)
{
    RecordGrid grid;
    core.SendFrameMessage(WM_TREE_ITEM_CLICKED, 4, static_cast<int64_t>(item));
    for (const auto& column : ui.Columns())
        grid.headings.push_back(column.heading);
    const int columns = static_cast<int>(grid.headings.size());
    for (const CRecordLines& block : ui.LineBlocks())
        for (size_t line = 0; line < block.LineCount(); ++line) {
            std::vector<std::u16string> row;
            // Each row takes one cell per heading, so every row is as wide as the heading list.
            for (int c = 0; c < columns; ++c)
                row.emplace_back(block.Cell(line, c));
            grid.rows.push_back(std::move(row));
        }
    return grid;
}
