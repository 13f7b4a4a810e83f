#pragma once
// The scanned-core fixture: a frame core on an in-memory user interface that runs the scan of
// one file the way the viewer and `pagelens-cli tree`/`records` run it (Open, the options
// dialog answered with the given options), then works on what the scan found: the table
// items, the grid that a click on a table item loads, a save of the recovered data. Tests that
// compare what a user sees with an independent reader's output go through this, so that a
// fault of the listing or of the record loader shows.
//
// The user interface is CHeadlessUi or a test's own class derived from it (one that stops the
// work at a chosen step, or that keeps row places): CScanSessionOn<CStoppingUi>.

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "catalog/FrameCore.h"
#include "catalog/HeadlessUi.h"
#include "export/RecoveredDataExport.h"

// The record grid of one table: the column headings, then one row per line of the list.
struct RecordGrid {
    std::vector<std::u16string> headings;
    std::vector<std::vector<std::u16string>> rows;
};

struct ScanSessionOptions {
    int modeIndex = 0;      // 0 Standard Mode, 1 Advanced Mode
    int versionChoice = 0;  // 0 Auto Detect, 1 Access 97 (Jet 3), 2 Access 2000-2010 (Jet 4)
    bool showSystemTables = false;
    bool showDeletedRecords = false;
    const char* password = nullptr;  // for a file encrypted with one; null: none given
};

template <class Ui>
class CScanSessionOn {
public:
    CScanSessionOn() = default;
    // Runs the scan at once (see Run); `accepted` tells how it went.
    explicit CScanSessionOn(const std::string& path, const ScanSessionOptions& options = {})
    {
        accepted = Run(path, options);
    }
    CScanSessionOn(const CScanSessionOn&) = delete;
    CScanSessionOn& operator=(const CScanSessionOn&) = delete;

    // The Open command with the options dialog answered: true when the options were accepted
    // and the tree was filled.
    bool Run(const std::string& path, const ScanSessionOptions& options = {})
    {
        bool optionsAccepted = false;
        ui.m_scanOptionsDialog = [&] {
            const CSecretString password(options.password != nullptr ? options.password : "",
                                         options.password != nullptr ? std::strlen(options.password) : 0);
            accept = core.AcceptScanOptions(path, options.modeIndex, options.versionChoice, options.showSystemTables,
                                            options.showDeletedRecords,
                                            options.password != nullptr ? &password : nullptr);
            optionsAccepted = accept == CFrameCore::AcceptResult::Accepted;
            return optionsAccepted;
        };
        core.OnOpen();
        ui.m_scanOptionsDialog = nullptr;
        return optionsAccepted && core.TablesRoot() != 0 && !core.IsBusy();
    }

    // The table items below "Tables", top down, with their texts.
    std::vector<std::pair<std::u16string, TreeItem>> TableItems()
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

    // The first table item from the top whose text is `text` (as `records FILE NAME` picks
    // it), or TREE_ROOT.
    TreeItem FindTable(const std::u16string& text)
    {
        for (const auto& [name, item] : TableItems())
            if (name == text)
                return item;
        return TREE_ROOT;
    }

    // Clicks a table item and returns the grid that the record list then holds.
    RecordGrid LoadTable(TreeItem item)
    {
        RecordGrid grid;
        core.SendFrameMessage(WM_TREE_ITEM_CLICKED, 4, static_cast<int64_t>(item));
        for (const auto& column : ui.Columns())
            grid.headings.push_back(column.heading);
        const int columns = static_cast<int>(grid.headings.size());
        for (const CRecordLines& block : ui.LineBlocks())
            for (size_t line = 0; line < block.LineCount(); ++line) {
                std::vector<std::u16string> row;
                for (int c = 0; c < columns; ++c)
                    row.emplace_back(block.Cell(line, c));
                grid.rows.push_back(std::move(row));
            }
        return grid;
    }

    // Saves the recovered data of the scanned file, as `pagelens-cli export` does; the reason
    // of a failure is in `error` afterwards.
    ExportResult Save(const std::string& out, ExportFormat format = ExportFormat::Sqlite, bool force = false)
    {
        CRecoveredDataExport save(core);
        ExportRequest request;
        request.outPath = out;
        request.format = format;
        request.force = force;
        const ExportResult result = save.SaveDatabase(request);
        error = save.Error();
        return result;
    }

    // The texts of the message boxes shown so far.
    std::vector<std::u16string> MessageTexts() const
    {
        std::vector<std::u16string> texts;
        for (const auto& message : ui.m_messages)
            texts.push_back(message.text);
        return texts;
    }

    Ui ui;
    CFrameCore core{ui};
    bool accepted = false;  // what the constructor's Run gave
    // What the options dialog's OK gave in the last Run.
    CFrameCore::AcceptOutcome accept{CFrameCore::AcceptResult::InvalidPath, {}};
    std::string error;      // the reason of the last Save that failed
};

using CScanSession = CScanSessionOn<CHeadlessUi>;
