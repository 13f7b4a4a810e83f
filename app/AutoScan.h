#pragma once
// A demonstration driver for unattended runs (the screenshot script): with PAGELENS_AUTOSCAN
// set, the viewer presses OK in the scan options dialog, answers every message box with OK,
// clicks a table when the scan has completed (PAGELENS_AUTOSCAN_TABLE names it; otherwise the
// top table) and, with PAGELENS_SCREENSHOT set to a path, writes a picture of the screen there
// once the records are shown and quits.

class CMainFrame;
class QString;

namespace AutoScan {

bool Enabled();
void Start(CMainFrame& frame, const QString& file);

}  // namespace AutoScan
