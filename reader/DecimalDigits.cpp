// Exact decimal texts of Currency and Decimal values, and the digit-array helpers of the
// reader interface. A Currency value is a 64-bit integer of 1/10000 units, a Decimal a
// 96-bit magnitude in 16 stored bytes with a sign and a column scale: neither may pass
// through floating point, so their digits are worked out on integers.

#include <algorithm>
#include <iterator>

#include "reader/ByteOrder.h"
#include "reader/Mdb_Info.h"
#include "reader/ValueText.h"

namespace {

// Decimal digits of a magnitude given as 32-bit words, least significant word first.
// Writes the digits least significant first into `digits` and returns their number
// (0 for a zero magnitude); stops at `capacity` digits and returns capacity + 1 when the
// magnitude has more digits than that.
int MagnitudeDigits(uint32_t words[], int wordCount, uint8_t* digits, int capacity)
{
    int count = 0;
    for (;;) {
        while (wordCount > 0 && words[wordCount - 1] == 0)
            --wordCount;
        if (wordCount == 0)
            return count;
        // One long division by 10^9 gives nine digits at a time.
        uint64_t remainder = 0;
        for (int i = wordCount - 1; i >= 0; --i) {
            const uint64_t part = (remainder << 32) | words[i];
            words[i] = static_cast<uint32_t>(part / 1000000000u);
            remainder = part % 1000000000u;
        }
        const bool last = wordCount == 1 && words[0] == 0;
        for (int k = 0; k < 9 && (!last || remainder != 0); ++k) {
            if (count == capacity)
                return capacity + 1;
            digits[count++] = static_cast<uint8_t>(remainder % 10);
            remainder /= 10;
        }
        if (last)
            return count;
    }
}

// Digits (least significant first, places at and above `count` taken as zero) as text with
// `scale` digits after the point and at least one digit before it.
template <class Text>
void AppendScaledDigits(Text& out, const uint8_t* digits, int count, int scale)
{
    if (scale < 0)
        scale = 0;
    int highest = count - 1;
    while (highest >= 0 && digits[highest] == 0)
        --highest;
    const int top = std::max(highest, scale);
    // The text is put together here and appended at once; a scale beyond what any column
    // holds goes digit by digit.
    typename Text::value_type text[300];
    if (top + 2 > static_cast<int>(std::size(text))) {
        out.reserve(out.size() + static_cast<size_t>(top) + 2);
        for (int place = top; place >= 0; --place) {
            if (place == scale - 1)
                out.push_back('.');
            const uint8_t digit = place < count ? digits[place] : 0;
            out.push_back(static_cast<typename Text::value_type>('0' + digit % 10));
        }
        return;
    }
    size_t length = 0;
    for (int place = top; place >= 0; --place) {
        if (place == scale - 1)
            text[length++] = '.';
        const uint8_t digit = place < count ? digits[place] : 0;
        text[length++] = static_cast<typename Text::value_type>('0' + digit % 10);
    }
    out.append(text, length);
}

template <class Text>
void AppendCurrencyTo(Text& out, const uint8_t* bytes)
{
    const uint64_t raw = ReadU64(bytes);
    const bool negative = (raw >> 63) != 0;
    // The magnitude is 2^63 at most: 19 digits, worked out on the 64-bit integer itself.
    uint64_t magnitude = negative ? ~raw + 1 : raw;
    uint8_t digits[20];
    int count = 0;
    while (magnitude != 0) {
        digits[count++] = static_cast<uint8_t>(magnitude % 10);
        magnitude /= 10;
    }
    if (negative)
        out.push_back('-');
    AppendScaledDigits(out, digits, count, 4);
}

template <class Text>
void AppendDecimalTo(Text& out, const uint8_t* bytes, int scale)
{
    // Bytes 1..16 hold four little-endian words, most significant first.
    uint32_t words[4] = {ReadU32(bytes + 13), ReadU32(bytes + 9), ReadU32(bytes + 5), ReadU32(bytes + 1)};
    uint8_t digits[28];
    const int count = MagnitudeDigits(words, 4, digits, 28);
    if (count > 28) {
        out.push_back(' ');
        return;
    }
    if ((bytes[0] & 0x80) != 0)
        out.push_back('-');
    AppendScaledDigits(out, digits, count, scale);
}

}  // namespace

std::u16string CurrencyText(const uint8_t* bytes)
{
    std::u16string out;
    AppendCurrencyTo(out, bytes);
    return out;
}

void AppendCurrencyText(std::string& out, const uint8_t* bytes)
{
    AppendCurrencyTo(out, bytes);
}

void AppendCurrencyText(std::u16string& out, const uint8_t* bytes)
{
    AppendCurrencyTo(out, bytes);
}

std::u16string DecimalText(const uint8_t* bytes, int scale)
{
    std::u16string out;
    AppendDecimalTo(out, bytes, scale);
    return out;
}

void AppendDecimalText(std::string& out, const uint8_t* bytes, int scale)
{
    AppendDecimalTo(out, bytes, scale);
}

std::u16string MdbParent::FormatCurrency(RowCells& cells, int col)
{
    if (col < 0 || static_cast<size_t>(col) >= cells.size())
        return u" ";
    const RowCell& cell = cells[static_cast<size_t>(col)];
    if (!cell.data || cell.length < 8)
        return u" ";
    return CurrencyText(cell.data.get());
}

std::u16string Mdb_Info::FormatNumeric(const uint8_t* value, int scale)
{
    if (value == nullptr)
        return u" ";
    return DecimalText(value, scale);
}

void MdbParent::TrimDecimalText(char* text, int length)
{
    if (text == nullptr)
        return;
    int i = length - 1;
    while (i >= 0 && text[i] == '0')
        text[i--] = '\0';
    if (i >= 0 && text[i] == '.')
        text[i] = '\0';
}

std::u16string MdbParent::FormatDollarDigits(const uint8_t digits[20], int scale)
{
    std::u16string out = u"$";
    AppendScaledDigits(out, digits, 20, scale);
    return out;
}

void MdbParent::NormalizeDigits(uint8_t digits[20])
{
    for (int i = 0; i < 20; ++i) {
        if (digits[i] > 9) {
            if (i + 1 < 20)
                digits[i + 1] = static_cast<uint8_t>(digits[i + 1] + digits[i] / 10);
            digits[i] = static_cast<uint8_t>(digits[i] % 10);
        }
    }
}

void MdbParent::MultiplyDigits(const uint8_t digits[20], int factor, uint8_t result[20])
{
    // result += digits * factor for a factor below 1000: three digit products per place,
    // carried after each place so that no place passes the byte range.
    if (factor < 0)
        return;
    const int factorDigits[3] = {factor % 10, factor / 10 % 10, factor / 100 % 10};
    int highest = 19;
    while (highest >= 0 && digits[highest] == 0)
        --highest;
    for (int i = 0; i <= highest; ++i) {
        for (int j = 0; j < 3; ++j)
            if (i + j < 20)
                result[i + j] = static_cast<uint8_t>(result[i + j] + digits[i] * factorDigits[j]);
        NormalizeDigits(result);
    }
}
