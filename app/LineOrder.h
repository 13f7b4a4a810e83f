#pragma once
// Orders of the record grid's lines: a sort by one column and a filter by a text, computed over
// the stored lines on any thread. The texts of the lines come through a line reader made on the
// user-interface thread; it formats rows through formatters of its own, so a worker reads the
// file while the grid goes on showing its lines.
//
// A sort compares typed keys, each computed once per line from the sorted column's cell alone:
// numbers by value, dates by date, Yes/No, and texts by the user's locale collation
// (case-insensitive, digits in texts compared as numbers). Blank cells come last in either
// direction, and lines with equal keys keep their stored order.

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/RecordLines.h"

class CRecordFormatter;
class CRecordModel;
class CRecordRows;

// Reads the texts of stored lines of a record model on another thread. Made on the model's
// thread; the model must neither gain nor lose lines while it is in use.
class CStoredLineReader {
public:
    explicit CStoredLineReader(const CRecordModel& model);
    ~CStoredLineReader();

    size_t LineCount() const { return m_nLineCount; }
    // The texts of stored line `line` as line 0 of the result; valid until the next call.
    const CRecordLines& Line(size_t line);
    // The same texts in UTF-8, one view per cell, valid until the next call. The rows are read
    // in place (no string per cell), which is what a walk over every line wants.
    const std::vector<std::string_view>& Cells(size_t line);
    // The UTF-8 text of cell `column` of stored line `line` alone, valid until the next call:
    // a row read in place has only that value decoded, which is what a sort wants.
    std::string_view Cell(size_t line, int column);

private:
    // Where stored line `line` lies: its block, its line there and the formatter of its rows
    // here (null when its rows cannot be read). The block is kept for the lines that follow.
    struct Located {
        const CRecordRows* rows = nullptr;
        size_t inner = 0;
        CRecordFormatter* formatter = nullptr;
    };
    Located Locate(size_t line);

    const CRecordModel& m_model;
    Located m_block;  // the block located last, from its line m_nBlockFirst to m_nBlockEnd
    size_t m_nBlockFirst = 0;
    size_t m_nBlockEnd = 0;
    size_t m_nLineCount = 0;
    std::map<const CRecordFormatter*, std::shared_ptr<CRecordFormatter>> m_formatters;
    CRecordLines m_line;
    std::vector<std::string_view> m_cells;
    std::string m_strCells;  // the UTF-8 texts of a line that keeps its texts
};

// Whether a UTF-8 cell contains a text, case-insensitive as QString compares. An ASCII text in
// an ASCII cell is compared byte by byte, without a conversion; any other pair goes through
// QString, whose case folding also matches letters outside ASCII (the Kelvin sign with "k").
class CCellContains {
public:
    explicit CCellContains(const QString& text);
    bool operator()(std::string_view cell) const;

private:
    static unsigned char Lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }
    // Finds the text in the cell's ASCII bytes; `ascii` is cleared when the cell, not holding
    // it there, has other bytes.
    bool FindAscii(std::string_view cell, bool& ascii) const;

    QString m_text;
    std::string m_lower;
    bool m_bAscii = true;
};

// How a column's values compare.
enum class SortKind { Number, Date, YesNo, Text };
// The kind for a column type code (0, a column of texts such as "Status": Text).
SortKind SortKindOf(uint8_t columnType);

// Hears how many lines are done of how many; false stops the work.
using OrderProgress = std::function<bool(size_t done, size_t total)>;

// The stored lines in the order of `column`'s values; nullopt when stopped.
std::optional<std::vector<uint32_t>> SortedLines(CStoredLineReader& reader, int column, SortKind kind, bool descending,
                                                 const OrderProgress& progress = {});

// Per stored line, whether one of its cells (or the cell of `column`, when it is not negative)
// contains `text`, case-insensitive; nullopt when stopped.
std::optional<std::vector<bool>> MatchingLines(CStoredLineReader& reader, const QString& text, int column,
                                               const OrderProgress& progress = {});

// The shown order: the lines of `sorted` (every stored line in stored order when empty) that
// `matches` keeps (every one when empty).
std::vector<uint32_t> ShownOrder(size_t lineCount, const std::vector<uint32_t>& sorted, const std::vector<bool>& matches);

// The key of a date text "MM/DD/YYYY" with an optional time "hh:mm:ss" as one number that
// orders like the date; nullopt for a text of another shape.
std::optional<double> DateKey(QStringView text);
std::optional<double> DateKey(std::string_view text);
// The value of a number text ("-12", "3.5000", "1E+20"); nullopt for another text.
std::optional<double> NumberKey(QStringView text);
std::optional<double> NumberKey(std::string_view text);
