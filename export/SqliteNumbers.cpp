#include "export/SqliteNumbers.h"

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

    std::string ascii;
    ascii.reserve(digits.size());
    for (char16_t c : digits)
        ascii.push_back(static_cast<char>(c));

    if (lastFraction == fracStart) {
        // Whole: an INTEGER while it fits 64 bits.
        const std::string whole = (negative ? "-" : "") + ascii.substr(intStart, intEnd - intStart);
        int64_t value = 0;
        const auto [end, error] = std::from_chars(whole.data(), whole.data() + whole.size(), value);
        if (error == std::errc() && end == whole.data() + whole.size()) {
            out.form = SqliteNumber::Form::Integer;
            out.integer = value;
            return out;
        }
    }

    // Significant digits: from the first non-zero digit to the last non-zero one.
    std::string significant = ascii.substr(firstNonZero, intEnd - firstNonZero) +
                              ascii.substr(fracStart, lastFraction - fracStart);
    const size_t lead = significant.find_first_not_of('0');
    if (lead == std::string::npos) {
        out.form = SqliteNumber::Form::Integer;  // zero with more digits than 64 bits hold
        return out;
    }
    const size_t trail = significant.find_last_not_of('0');
    if (trail - lead + 1 > static_cast<size_t>(kRealDigits))
        return out;
    // from_chars reads the point whatever the locale, and rounds correctly.
    double value = 0;
    if (std::from_chars(ascii.data(), ascii.data() + ascii.size(), value).ec != std::errc())
        return out;
    out.form = SqliteNumber::Form::Real;
    out.real = value;
    return out;
}

bool CSqliteNumberColumns::Check(const std::vector<DataValue>& values, ExportTable& table)
{
    bool redeclare = false;
    for (size_t c = 0; c < table.columns.size() && c < values.size(); ++c) {
        ExportColumn& column = table.columns[c];
        if (values[c].kind != DataKind::Decimal || (column.type != COL_CURRENCY && column.type != COL_DECIMAL))
            continue;
        if (SqliteNumberOf(values[c].text).form != SqliteNumber::Form::Text)
            continue;
        ++m_kept[c];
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
