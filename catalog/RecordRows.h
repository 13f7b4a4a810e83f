#pragma once
// Lines of the record grid as the places of their rows: per line the data page and the row
// slot that hold the row and the row's status, eight bytes in all. A formatter shared by the
// lines of a load makes a line's texts again when they are needed. A line whose texts cannot
// be made again from its row alone keeps its texts.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "catalog/RecordLines.h"

class CRecordFormatter;

// The status of a listed row: the text of the grid's Status column.
enum class RowStatus : uint8_t { Live = 0, Deleted = 1, Orphaned = 2 };
// "" for a live row, "Deleted Record", "Orphaned Record".
std::u16string_view RowStatusText(RowStatus status);

class CRecordRows {
public:
    CRecordRows() = default;
    // Lines that keep their texts, every one.
    explicit CRecordRows(CRecordLines&& lines);

    size_t LineCount() const { return m_lines.size(); }
    bool Empty() const { return m_lines.empty(); }

    // The formatter that makes the texts of the placed lines; set before the first place.
    const std::shared_ptr<CRecordFormatter>& Formatter() const { return m_pFormatter; }
    void SetFormatter(std::shared_ptr<CRecordFormatter> formatter) { m_pFormatter = std::move(formatter); }
    // Appends the line of the row in `slot` of data page `page`.
    void AppendPlace(int32_t page, int slot, RowStatus status);
    // Appends line `line` of `texts` as a line that keeps its texts.
    void AppendTexts(const CRecordLines& texts, size_t line);

    bool IsPlaced(size_t line) const;
    // Where the row of a placed line lies; false for a line that keeps its texts.
    bool PlaceOf(size_t line, int32_t& page, int& slot, RowStatus& status) const;
    // Appends the texts of `line` to `out` as one line: the kept texts, or those the formatter
    // makes from the row (an empty line when it cannot).
    void AppendLineTexts(size_t line, CRecordLines& out) const;
    // The same through `formatter` in place of the lines' own (a clone of it, for a thread of
    // its own); null uses the lines' own.
    void AppendLineTexts(size_t line, CRecordLines& out, CRecordFormatter* formatter) const;
    // All lines as texts.
    CRecordLines ToLines() const;

    // True when the lines of `other` can follow these in one block: both place their rows
    // through the same formatter, or one of them places none.
    bool CanAppend(const CRecordRows& other) const;
    // Moves the lines of `other` behind these (CanAppend must hold).
    void Append(CRecordRows&& other);
    void Reserve(size_t lines) { m_lines.reserve(lines); }
    void Clear();
    // Bytes held by the lines and the kept texts (the shared formatter not included).
    size_t MemoryBytes() const;

private:
    // A line with this bit keeps its texts: the low bits give its line in m_kept. Otherwise
    // the line is page << 32 | slot << 8 | status.
    static constexpr uint64_t kKeptBit = uint64_t{1} << 63;

    std::vector<uint64_t> m_lines;
    CRecordLines m_kept;
    std::shared_ptr<CRecordFormatter> m_pFormatter;
    size_t m_nPlaced = 0;
};
