#pragma once
// The settings of one scan run, filled by the scan options dialog and by reader selection.

#include <string>

struct ScanOptions {
    int mode = 0;                // 1 "Standard Mode", 2 "Advanced Mode"
    int fileVersion = 0;         // 3 Jet 3, 4 Jet 4
    int showDeletedRecords = 0;  // 1: deleted rows are listed too
    int showSystemTables = 0;    // 1: system tables are listed too
    std::string filePath;        // path of the database file (file-system bytes, UTF-8)
};
