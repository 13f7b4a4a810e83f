#pragma once
// Making the texts of a record-grid line from its row's place, apart from the walk that
// listed the row: a second reader on the same open file (a second descriptor, so nothing is
// opened or locked again) with a copy of the table as the walk's reader held it. The texts
// come from the same formatting as the walk's, so a line made again equals the line the walk
// made, as long as the walk's reader still holds the table as copied (see Matches).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "reader/MdbParent.h"
#include "catalog/RecordLines.h"
#include "catalog/RecordRows.h"

// The line that one row takes in the record list, appended to `lines`: the display text of
// each of the reader's current columns (the list has at most kMaxLineColumns of them), then,
// when `withStatus`, the row's status text. A row whose cells are all blank (empty, one blank
// or "False") takes no line: false, and `lines` is left as it was. Releases the cells' data.
bool AppendRowLine(MdbParent& reader, RowCells& cells, int32_t page, std::u16string_view status, bool withStatus,
                   CRecordLines& lines);

class CRowTexts;

class CRecordFormatter {
public:
    // The record list shows at most this many table columns.
    static constexpr int kMaxLineColumns = 256;

    // A formatter of the rows of the table that `walker` holds now, reading the file that
    // `walker` holds open; null when that file cannot be shared (none is open).
    static std::shared_ptr<CRecordFormatter> Create(const MdbParent& walker, bool withStatus);

    // A formatter of its own over the same file and table, for another thread: each formatter
    // moves its reader from page to page, so two threads never share one. Null when the file
    // cannot be shared again.
    std::shared_ptr<CRecordFormatter> Clone() const;
    // A reader of its own over the same file holding the table as copied (reading one cell
    // whole on another thread); null when the file cannot be shared again.
    std::unique_ptr<MdbParent> OpenReader() const;

    ~CRecordFormatter();
    CRecordFormatter(const CRecordFormatter&) = delete;
    CRecordFormatter& operator=(const CRecordFormatter&) = delete;

    // True while `walker` holds its table as this formatter copied it. Formatting a row can
    // change that (a column of a type that the reader does not know is read as text from the
    // first row that has a value in it on); the rows formatted before and after the change
    // format differently, and the row that made it cannot be formatted alone as it was.
    bool Matches(const MdbParent& walker) const;
    // Appends the line of the row in `slot` of data page `page` to `lines`: always one line,
    // empty when the row can no longer be read. The caller knew the row as not blank.
    void AppendLine(int32_t page, int slot, RowStatus status, CRecordLines& lines);
    // The same texts in UTF-8, one view per cell of the line (the status cell too), each valid
    // until the next call; the row's values are read in place where its shape allows, without a
    // string per cell, so that a walk over every line (a sort, a filter) costs little more than
    // reading the rows. False, with no cell, when the row can no longer be read.
    bool LineTexts(int32_t page, int slot, RowStatus status, std::vector<std::string_view>& cells);
    // The UTF-8 text of cell `column` of the same line alone (the status cell too), valid until
    // the next call; the row's other values are not decoded. False when the row can no longer
    // be read; an empty text for a column the line has no cell for.
    bool CellText(int32_t page, int slot, RowStatus status, size_t column, std::string_view& cell);
    // Bytes held (the reader's buffers and the table copy), for memory accounting.
    size_t MemoryBytes() const;

private:
    CRecordFormatter(std::unique_ptr<MdbParent> reader, bool withStatus);
    // Puts the copied table back should formatting have changed it, so that every line is
    // formatted from the same table whatever was formatted before it.
    void KeepTable();
    // Finds the row and makes its texts (every cell, or the one `column` when it is not
    // SIZE_MAX); false when it can no longer be read.
    bool MakeTexts(int32_t page, int slot, size_t column);
    const std::string& StatusText(RowStatus status);

    std::unique_ptr<MdbParent> m_pReader;
    bool m_bWithStatus = false;
    // The table as copied, apart from the reader (Matches runs on the walk's thread while
    // the reader formats lines on another).
    TableCopy m_table;
    std::unique_ptr<CRowTexts> m_pRowTexts;  // made at the first LineTexts
    std::string m_strStatus;
};
