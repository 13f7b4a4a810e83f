#pragma once
// What the cells of a complex column hold, read from its flat table: the files of an
// attachment cell, the values of a multi-value cell, the versions of an "append only" memo.
// The owning row's cell holds only a key (an i32); every flat row that carries that key in its
// column "_<column>" is one entry of the cell.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "catalog/ComplexColumns.h"
#include "reader/DataValue.h"

class CFrameCore;

// One entry of a complex cell.
struct ComplexEntry {
    // An attachment: its stored name and type, its time stamp (DateTime, or Null), the size
    // of the file (inflated, without the stored header) and the file's bytes, as far as the
    // reading was asked to take them.
    std::u16string fileName;
    std::u16string fileType;
    DataValue fileTimeStamp;
    uint64_t fileSize = 0;
    std::vector<uint8_t> fileBytes;
    bool fileWhole = false;  // the FileData value decoded whole
    std::string problem;     // why it did not; empty when it did or was not decoded
    // A multi-value entry: its value. A version: its text in `value`, its date in `date`.
    DataValue value;
    DataValue date;
};

// The entries of every cell of one complex column, by the key the owning cells hold.
struct ComplexCells {
    const ComplexColumnLink* link = nullptr;
    std::map<int32_t, std::vector<ComplexEntry>> byKey;

    // The entries of a key; an empty list when the flat table has none.
    const std::vector<ComplexEntry>& Entries(int32_t key) const;
};

// How much of an attachment's FileData a reading takes: nothing (the names and types are
// enough), its size and soundness (which inflates it), or those and the file's bytes.
enum class FileDataRead : uint8_t { None, Size, Keep };

// Walks the live rows of the column's flat table, each made an entry, in stored order.
// `visit` returns false to end the walk. Makes the flat table the reader's current one; the
// running flag must be set, as for any table load. Returns the rows visited (0 for a kind
// that is not read).
int64_t WalkComplexEntries(CFrameCore& core, const ComplexColumnLink& link, FileDataRead fileData,
                           const std::function<bool(int32_t key, ComplexEntry& entry)>& visit);

// The cells of one column: the entries by key, a version history's entries by date.
ComplexCells ReadComplexCells(CFrameCore& core, const ComplexColumnLink& link,
                              FileDataRead fileData = FileDataRead::Size);

// The cells of every complex column of the table at definition page `page` whose kind is
// read (attachment, multi-value, version history), in the order the catalog lists them.
std::vector<ComplexCells> ReadTableComplexCells(CFrameCore& core, int32_t page,
                                                FileDataRead fileData = FileDataRead::Size);

// The key an owning row's complex cell holds; none for a null or short cell.
std::optional<int32_t> ComplexCellKey(const RowCell& cell);

// The cell as one text, as CSV and the saved tables write it: the file names, the values or
// the versions ("DATE TEXT") joined by "; ".
std::u16string ComplexCellText(ComplexKind kind, const std::vector<ComplexEntry>& entries);
