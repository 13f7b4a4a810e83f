// Integers and doubles as locale-independent texts.

#include <charconv>
#include <cmath>
#include <iterator>

#include "reader/ValueText.h"

namespace {

template <class Text>
void AppendFixedSixTo(Text& out, double value)
{
    if (std::isnan(value)) {
        out.append(std::begin("nan"), std::end("nan") - 1);
        return;
    }
    if (std::isinf(value)) {
        static constexpr char kMinus[] = "-inf";
        const char* text = value < 0 ? kMinus : kMinus + 1;
        out.append(text, kMinus + 4);
        return;
    }
    // The largest double has 309 digits before the point.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    if (result.ec != std::errc())
        return;
    out.append(buffer, result.ptr);
}

}  // namespace

void AppendDecimal(std::string& out, int64_t value)
{
    // std::to_chars writes the plain decimal form: an optional '-' and the digits.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void AppendFixedSix(std::u16string& out, double value)
{
    AppendFixedSixTo(out, value);
}

void AppendFixedSix(std::string& out, double value)
{
    AppendFixedSixTo(out, value);
}
