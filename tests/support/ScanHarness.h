#pragma once
// A whole scan run of one file through the frame's core with the in-memory user interface,
// the way a user works it: Open with the given options, then a click on every item of the
// tree (each table loads its records, each query rebuilds its SQL). The reader is wrapped so
// that its page reads are counted: every ReadPage call, and apart from them the reads that
// bring another page into the buffer (a call for the page the buffer already holds costs no
// read). A run that goes beyond its budget of either is stopped through the frame's stop
// request and reported, so a damaged file that would make the reader loop cannot hang the
// caller.
//
// Used by the corruption sweep and by the whole-file fuzz target.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class CFrameCore;

struct ScanRunOptions {
    int versionChoice = 0;  // 0 Auto Detect, 1 Access 97 (Jet 3), 2 Access 2000-2010 (Jet 4)
    int modeIndex = 0;      // 0 Standard Mode, 1 Advanced Mode
    bool showSystemTables = true;
    bool showDeletedRecords = true;
    // The password of a file encrypted with one; null: none given.
    const char* password = nullptr;
    // Largest number of page reads (another page into the buffer) the whole run may take;
    // 0: no limit.
    uint64_t readBudget = 0;
    // Largest number of ReadPage calls; 0: no limit.
    uint64_t callBudget = 0;
    // Work done on the scanned file after the clicks, such as a save (unless the budget is
    // already spent). Its page reads count against the same budgets and are reported apart.
    std::function<void(CFrameCore&)> afterClicks;
};

struct ScanRunReport {
    bool accepted = false;        // the options were accepted and the scan ran
    uint64_t fileLength = 0;
    uint64_t pageCount = 0;       // whole pages, as the reader counted them
    uint64_t pageReads = 0;       // page reads over the whole run (scan and every click)
    uint64_t readCalls = 0;       // ReadPage calls over the whole run
    uint64_t scanReads = 0;       // page reads of the scan run itself
    uint64_t maxClickReads = 0;   // the most page reads that one click took
    uint64_t afterReads = 0;      // page reads of the afterClicks work
    bool budgetExceeded = false;  // the run was stopped for reading too much (either budget)
    size_t tableItems = 0;
    size_t queryItems = 0;
    size_t otherTaggedItems = 0;  // relationships and groups
    size_t treeItems = 0;
    size_t linesLoaded = 0;       // record lines over all table loads
    size_t maxLinesBytes = 0;     // most bytes that the loaded lines of one table held
    size_t maxHeldBytes = 0;      // most bytes that reader and core lists held at one time
    size_t sqlUnits = 0;          // code units of all rebuilt SQL texts
    size_t logLines = 0;
};

ScanRunReport RunWholeScan(const std::string& path, const ScanRunOptions& options);
