// Integers and doubles as locale-independent texts.

#include <charconv>
#include <cmath>

#include "ValueText.h"

void AppendDecimal(std::u16string& out, int64_t value)
{
    char16_t buffer[24];
    char16_t* end = buffer + sizeof buffer / sizeof buffer[0];
    char16_t* p = end;
    // Work on the magnitude as unsigned so that the most negative value has one too.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    do {
        *--p = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        *--p = u'-';
    out.append(p, end);
}

void AppendFixedSix(std::u16string& out, double value)
{
    if (std::isnan(value)) {
        out += u"nan";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? u"-inf" : u"inf";
        return;
    }
    // The largest double has 309 digits before the point.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    if (result.ec != std::errc())
        return;
    for (const char* p = buffer; p != result.ptr; ++p)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
}
