#pragma once
// How SQLite keeps a Currency or Decimal value: as a number whenever the number keeps every
// digit, so that sorting, comparing and max() treat it as a number; otherwise as its exact
// text. A whole value that fits 64 bits is an INTEGER; any other value of at most 15
// significant digits is a REAL (a double gives back every decimal of up to 15 digits); a value
// of more digits, or a text that is not a plain decimal number, stays text.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "export/ExportSchema.h"

struct SqliteNumber {
    enum class Form { Integer, Real, Text } form = Form::Text;
    int64_t integer = 0;
    double real = 0;
};

// The SQLite form of a decimal text such as "-1007.6400".
SqliteNumber SqliteNumberOf(std::u16string_view digits);

// Per column of one table written to SQLite: how many Currency and Decimal values kept their
// text, and which columns must be declared without a type so that SQLite keeps such a text as
// it is.
class CSqliteNumberColumns {
public:
    explicit CSqliteNumberColumns(const ExportTable& table);
    // True for a Currency or Decimal column (one that Check looks at).
    static bool IsNumberColumn(const ExportColumn& column);
    // Looks at one row's values; true when a column of `table` was newly marked keepsText (the
    // table must then be declared again before the row goes in). With `forms`, the SQLite form
    // of each value of a Currency or Decimal column is left in forms[c] (other entries are not
    // touched), so that storing the row need not work it out again.
    bool Check(const std::vector<DataValue>& values, ExportTable& table, SqliteNumber* forms = nullptr);
    // The log lines of the columns that kept text: "Column C of table T: n values keep their
    // exact digits as text (more than 15 significant digits)."
    std::vector<std::u16string> Notes(const ExportTable& table) const;

private:
    std::vector<uint64_t> m_kept;
    std::vector<size_t> m_numberColumns;  // the Currency and Decimal columns, in order
};
