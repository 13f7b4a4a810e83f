#pragma once
// Finding a text in every table of the scanned file: each table of the scan result is walked as
// the record grid lists it (the same lines, the deleted and orphaned ones when they are shown,
// with their "Status" cell), and every cell that holds the text is handed over as a hit, as soon
// as it is found. Runs on the frame's worker: the walk makes each table the reader's current one
// in turn, so the caller puts the grid's table back afterwards.

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class CFrameCore;

struct TableSearchOptions {
    QString text;
    bool matchCase = false;
    bool wholeCell = false;  // the cell's whole text, not a part of it
    QString columnName;      // only the columns of this name (any case); empty: every column
};

struct TableSearchHit {
    int32_t tablePage = 0;
    QString table;    // the table's name as the "Folder List" lists it
    uint64_t line = 0;  // the line of the grid, from 0, in stored order
    int column = 0;   // the grid's column
    QString columnName;
    QString text;     // the cell's text
};

struct TableSearchProgress {
    size_t table = 0;   // tables done
    size_t tables = 0;  // tables in all
    QString current;    // the table being searched
};

// True when `cell` matches under `options`.
bool CellMatches(QStringView cell, const TableSearchOptions& options);

// Searches every table of the core's scan result. `onHit` hears each hit; `onTable` hears each
// table before it is searched (false from either stops the search). Returns false when stopped
// (the running flag was cleared or a listener said so).
bool SearchAllTables(CFrameCore& core, const TableSearchOptions& options,
                     const std::function<bool(const TableSearchHit&)>& onHit,
                     const std::function<bool(const TableSearchProgress&)>& onTable = {});
