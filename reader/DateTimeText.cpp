// Date/time values as texts. The stored double counts days from 30 December 1899 with the
// time of day as its fraction; the calendar date is worked out here from day counts of the
// Gregorian cycles, not through the C library, so no locale and no time zone take part.

#include <algorithm>
#include <bit>
#include <cmath>

#include "reader/MdbParent.h"
#include "reader/ValueText.h"

namespace {

constexpr int kDaysTo18991230 = 693593;  // days from 1 January of the year 1 to 30 December 1899
constexpr int kDaysPer400Years = 146097;
constexpr int kDaysPer100Years = 36524;
constexpr int kDaysPer4Years = 1461;

inline void AppendTwoDigits(char*& p, int value)
{
    *p++ = static_cast<char>('0' + value / 10);
    *p++ = static_cast<char>('0' + value % 10);
}

// Writes the text of the value into `buffer` (at least 20 bytes) and returns its length.
size_t DateTimeChars(double value, char* buffer)
{
    // No day count this far out names a year up to 9999; keeps the conversions defined.
    if (!(value > -1e9 && value < 1e9)) {
        buffer[0] = ' ';
        return 1;
    }

    const int64_t days = static_cast<int64_t>(value);  // truncated toward zero
    const int64_t secs = static_cast<int64_t>(std::floor(std::fabs(value - static_cast<double>(days)) * 86400.0 + 0.5));
    const int64_t hour = secs / 3600;
    const int64_t minute = secs / 60 % 60;
    const int64_t second = secs % 60;

    // Integer division and remainder truncate toward zero, so a day count before the year 1
    // ends with a negative weekday or day of the year and is refused below.
    int64_t a = days + kDaysTo18991230;
    const int64_t weekday = (a + 1) % 7;
    int64_t yc = 400 * (a / kDaysPer400Years) - 1899;
    a %= kDaysPer400Years;
    int64_t q = std::min<int64_t>(a / kDaysPer100Years, 3);
    yc += 100 * q;
    a -= kDaysPer100Years * q;
    yc += 4 * (a / kDaysPer4Years);
    a %= kDaysPer4Years;
    q = std::min<int64_t>(a / 365, 3);
    yc += q;
    a -= 365 * q;
    const int64_t dayOfYear = a;
    const int64_t year = yc + 1900;

    const bool leap = year % 4 == 0 && !(year % 100 == 0 && year % 400 != 0);
    static constexpr int kMonthStarts[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
    auto monthStart = [leap](int m) { return kMonthStarts[m] + (leap && m >= 2 ? 1 : 0); };
    int month = 0;
    while (month < 11 && monthStart(month + 1) <= dayOfYear)
        ++month;
    const int64_t day = dayOfYear - monthStart(month) + 1;

    if (yc < -1900 || yc > 8099 || weekday < 0 || weekday > 6 || second < 0 || second > 59 || hour < 0 ||
        hour > 23 || minute < 0 || minute > 59 || day < 0 || day > 31 || dayOfYear < 0 || dayOfYear > 365) {
        buffer[0] = ' ';
        return 1;
    }

    char* p = buffer;
    const bool midnight = hour == 0 && minute == 0 && second == 0;
    const bool baseDate = yc == -1 && month == 11 && day == 30;
    if (midnight || !baseDate) {
        AppendTwoDigits(p, month + 1);
        *p++ = '/';
        AppendTwoDigits(p, static_cast<int>(day));
        *p++ = '/';
        AppendTwoDigits(p, static_cast<int>(year / 100));
        AppendTwoDigits(p, static_cast<int>(year % 100));
        if (!midnight)
            *p++ = ' ';
    }
    if (!midnight) {
        AppendTwoDigits(p, static_cast<int>(hour));
        *p++ = ':';
        AppendTwoDigits(p, static_cast<int>(minute));
        *p++ = ':';
        AppendTwoDigits(p, static_cast<int>(second));
    }
    return static_cast<size_t>(p - buffer);
}

}  // namespace

std::u16string DateTimeText(double value)
{
    char buffer[20];
    const size_t length = DateTimeChars(value, buffer);
    return std::u16string(buffer, buffer + length);
}

size_t DateTimeTextChars(double value, char* buffer)
{
    return DateTimeChars(value, buffer);
}

void AppendDateTimeText(std::string& out, double value)
{
    char buffer[20];
    out.append(buffer, DateTimeChars(value, buffer));
}

std::u16string MdbParent::FormatDateTime(RowCells& cells, int col)
{
    if (col < 0 || static_cast<size_t>(col) >= cells.size())
        return u" ";
    const RowCell& cell = cells[static_cast<size_t>(col)];
    if (!cell.data || cell.length < 8)
        return u" ";
    return DateTimeText(std::bit_cast<double>(ReadU64(cell.data.get())));
}
