#pragma once
// One cell of the record grid in full, for the viewer's details pane: a memo's whole text, an
// OLE object unwrapped to the file inside, an attachment cell's files, a multi-value cell's
// values, a version history's entries. Reads with a reader of its own (any thread), so the
// grid and a running load are not disturbed.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalog/ComplexColumns.h"
#include "reader/MdbParent.h"
#include "reader/OleObject.h"

enum class CellContentKind : uint8_t {
    Nothing,  // no value (or it could not be read: `problem` says why)
    Text,     // `text`: a memo, a text or any other value as one text
    Object,   // `object`: an OLE object unwrapped
    Files,    // `files`: the files of an attachment cell
    Values,   // `values`: the values of a multi-value cell
    History,  // `history`: the entries of a version history, oldest first
};

struct CellFile {
    std::u16string name;          // the stored file name
    std::u16string type;          // the stored file type (its extension)
    std::vector<uint8_t> bytes;   // the file itself
    std::string problem;          // what was damaged; empty when the file read whole
};

struct CellHistoryEntry {
    std::u16string date;  // "YYYY-MM-DD HH:MM:SS"
    std::u16string text;
};

struct CellContent {
    CellContentKind kind = CellContentKind::Nothing;
    std::u16string text;
    OleContent object;
    std::vector<CellFile> files;
    std::vector<std::u16string> values;
    std::vector<CellHistoryEntry> history;
    std::string problem;
};

// Which cell to read: the row's place, the column (an index of the reader's table columns), its
// type and, for a complex column, its link to the flat table.
struct CellRequest {
    int32_t page = 0;
    int slot = 0;
    int column = 0;
    uint8_t type = 0;
    std::optional<ComplexColumnLink> link;
};

class CRecordFormatter;

// A reader of its own for cell reading: one over the file and table of the grid's lines that
// `formatter` makes, which also knows which data pages belong to which table as `scanned` (the
// scan's reader) found them, so that it can walk a flat table. Null when the file cannot be
// shared.
std::unique_ptr<MdbParent> OpenCellReader(const CRecordFormatter& formatter, const MdbParent& scanned);

// How many bytes the cell's value takes: a long value (memo, OLE) the length its reference
// gives, another cell its bytes in the row. A complex cell, whose values are rows of a table of
// their own, counts as unbounded (UINT64_MAX). 0 when the row cannot be read.
uint64_t CellValueSize(MdbParent& reader, const CellRequest& request);

// Reads the cell whole with `reader`, which holds the cell's table (and holds it again after a
// walk of a flat table). `cancel` (may be null) ends such a walk early.
CellContent ReadCellContent(MdbParent& reader, const CellRequest& request, const std::atomic<bool>* cancel = nullptr);

// The file that a cell's content saves as, and its name: an OLE object's file (the package's
// file name, else `stem` with the content's extension) or an attachment's file.
struct CellSaveFile {
    std::u16string name;
    const std::vector<uint8_t>* bytes = nullptr;
};
std::vector<CellSaveFile> CellSaveFiles(const CellContent& content, const std::u16string& stem);
