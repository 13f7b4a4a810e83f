#pragma once
// One scan run of a real file through the frame core on the in-memory user interface, the
// way the viewer and `pagelens-cli tree`/`records` run it: Open with the given options, then
// the grid that a click on a table item loads. Tests that compare what a user sees with an
// independent reader's output go through this, so that a fault of the listing or of the
// record loader shows.

#include <string>
#include <utility>
#include <vector>

#include "FrameCore.h"
#include "HeadlessUi.h"

// The record grid of one table: the column headings, then one row per line of the list.
struct RecordGrid {
    std::vector<std::u16string> headings;
    std::vector<std::vector<std::u16string>> rows;
};

struct ScanSessionOptions {
    int modeIndex = 0;      // 0 Standard Mode, 1 Advanced Mode
    int versionChoice = 0;  // 0 Auto Detect
    bool showSystemTables = false;
    bool showDeletedRecords = false;
};

class CScanSession {
public:
    // Runs the scan; true when the options were accepted and the tree was filled.
    bool Run(const std::string& path, const ScanSessionOptions& options = {});
    // The table items below "Tables", top down, with their texts.
    std::vector<std::pair<std::u16string, TreeItem>> TableItems();
    // The first table item from the top whose text is `text` (as `records FILE NAME` picks
    // it), or TREE_ROOT.
    TreeItem FindTable(const std::u16string& text);
    // Clicks a table item and returns the grid that the record list then holds.
    RecordGrid LoadTable(TreeItem item);

    CHeadlessUi ui;
    CFrameCore core{ui};
};
