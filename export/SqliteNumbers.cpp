#include "export/SqliteNumbers.h"

#include <algorithm>
#include <charconv>

#include "reader/ReaderTypes.h"
#include "reader/TextUtil.h"

namespace {

constexpr int kRealDigits = 15;

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

}  // namespace

SqliteNumber SqliteNumberOf(std::u16string_view digits)
{
    // Called for every Currency and Decimal value of a save: no heap block on the way.
    SqliteNumber out;
    // -?[0-9]+(\.[0-9]*)? and nothing else.
    size_t i = 0;
    const bool negative = !digits.empty() && digits[0] == u'-';
    if (negative)
        ++i;
    const size_t intStart = i;
    while (i < digits.size() && IsDigit(digits[i]))
        ++i;
    const size_t intEnd = i;
    size_t fracStart = i, fracEnd = i;
    if (i < digits.size() && digits[i] == u'.') {
        fracStart = ++i;
        while (i < digits.size() && IsDigit(digits[i]))
            ++i;
        fracEnd = i;
    }
    if (i != digits.size() || intEnd == intStart)
        return out;

    size_t firstNonZero = intStart;
    while (firstNonZero < intEnd && digits[firstNonZero] == u'0')
        ++firstNonZero;
    size_t lastFraction = fracEnd;
    while (lastFraction > fracStart && digits[lastFraction - 1] == u'0')
        --lastFraction;

    if (lastFraction == fracStart) {
        // Whole: an INTEGER while it fits 64 bits (down to -2^63).
        const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
        uint64_t value = 0;
        bool fits = true;
        for (size_t k = firstNonZero; k < intEnd && fits; ++k) {
            const uint64_t digit = static_cast<uint64_t>(digits[k] - u'0');
            fits = value <= (limit - digit) / 10;
            value = value * 10 + digit;
        }
        if (fits) {
            out.form = SqliteNumber::Form::Integer;
            out.integer = negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
            return out;
        }
    }

    // Significant digits: from the first non-zero digit of the whole part and the fraction
    // (without its trailing zeros) to the last non-zero one.
    size_t count = 0;  // digits seen so far
    size_t lead = 0;   // first non-zero digit, counted from 1; 0 while none
    size_t trail = 0;  // last non-zero digit
    auto look = [&](size_t from, size_t to) {
        for (size_t k = from; k < to; ++k) {
            ++count;
            if (digits[k] != u'0') {
                if (lead == 0)
                    lead = count;
                trail = count;
            }
        }
    };
    look(firstNonZero, intEnd);
    look(fracStart, lastFraction);
    if (lead == 0) {
        out.form = SqliteNumber::Form::Integer;  // zero with more digits than 64 bits hold
        return out;
    }
    if (trail - lead + 1 > static_cast<size_t>(kRealDigits))
        return out;
    // At most 15 digits from the first significant one to the end, of which at most 22
    // decimals (no zeros of a whole part after them): the digits as a whole number
    // and the power of ten are both exact doubles, and IEEE division rounds their quotient
    // correctly, which is the double that from_chars reads from the text.
    const size_t scale = lastFraction - fracStart;
    if (scale <= 22 && count - lead + 1 <= static_cast<size_t>(kRealDigits)) {
        static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        uint64_t whole = 0;
        for (size_t k = firstNonZero; k < intEnd; ++k)
            whole = whole * 10 + static_cast<uint64_t>(digits[k] - u'0');
        for (size_t k = fracStart; k < lastFraction; ++k)
            whole = whole * 10 + static_cast<uint64_t>(digits[k] - u'0');
        // Zeros before the first significant digit add nothing: at most 15 digits remain,
        // below 2^53.
        out.form = SqliteNumber::Form::Real;
        out.real = static_cast<double>(whole) / kPowers[scale];
        if (negative)
            out.real = -out.real;
        return out;
    }
    // from_chars reads the point whatever the locale, and rounds correctly. The text is plain
    // ASCII by now; a long one (many zeros) takes a heap block.
    char small[64];
    std::string large;
    char* ascii = small;
    if (digits.size() > sizeof small) {
        large.resize(digits.size());
        ascii = large.data();
    }
    for (size_t k = 0; k < digits.size(); ++k)
        ascii[k] = static_cast<char>(digits[k]);
    double value = 0;
    if (std::from_chars(ascii, ascii + digits.size(), value).ec != std::errc())
        return out;
    out.form = SqliteNumber::Form::Real;
    out.real = value;
    return out;
}

CSqliteNumberColumns::CSqliteNumberColumns(const ExportTable& table) : m_kept(table.columns.size())
{
    for (size_t c = 0; c < table.columns.size(); ++c)
        if (IsNumberColumn(table.columns[c]))
            m_numberColumns.push_back(c);
}

bool CSqliteNumberColumns::IsNumberColumn(const ExportColumn& column)
{
    return column.type == COL_CURRENCY || column.type == COL_DECIMAL;
}

bool CSqliteNumberColumns::Check(const std::vector<DataValue>& values, ExportTable& table, SqliteNumber* forms)
{
    bool redeclare = false;
    for (const size_t c : m_numberColumns) {
        if (c >= values.size() || c >= table.columns.size() || values[c].kind != DataKind::Decimal)
            continue;
        const SqliteNumber number = SqliteNumberOf(values[c].text);
        if (forms != nullptr)
            forms[c] = number;
        if (number.form != SqliteNumber::Form::Text)
            continue;
        ++m_kept[c];
        ExportColumn& column = table.columns[c];
        if (!column.keepsText) {
            column.keepsText = true;
            redeclare = true;
        }
    }
    return redeclare;
}

std::vector<std::u16string> CSqliteNumberColumns::Notes(const ExportTable& table) const
{
    std::vector<std::u16string> notes;
    for (size_t c = 0; c < m_kept.size() && c < table.columns.size(); ++c)
        if (m_kept[c] > 0)
            notes.push_back(u"Column " + table.columns[c].name + u" of table " + table.name + u": " +
                            DecimalText(m_kept[c]) +
                            (m_kept[c] == 1 ? u" value keeps its" : u" values keep their") +
                            u" exact digits as text (more than 15 significant digits).");
    return notes;
}
