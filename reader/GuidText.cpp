// Binary values and GUIDs as upper-case hexadecimal texts.

#include "reader/ValueText.h"

namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";

template <class Text>
inline void AppendHexByte(Text& out, uint8_t byte)
{
    // The high nibble's digit comes first, so 0x3C gives "3C"; each char is cast to the text's
    // unit type.
    out.push_back(static_cast<typename Text::value_type>(kHexDigits[byte >> 4]));
    out.push_back(static_cast<typename Text::value_type>(kHexDigits[byte & 0x0F]));
}

template <class Text>
void AppendBinaryTo(Text& out, const uint8_t* bytes, int32_t count)
{
    // Reserves room for "0x" and two digits per byte; a zero or negative count writes only "0x",
    // since the loop below does not run.
    out.reserve(out.size() + 2 + 2 * static_cast<size_t>(count > 0 ? count : 0));
    out.push_back('0');
    out.push_back('x');
    for (int32_t i = 0; i < count; ++i)
        AppendHexByte(out, bytes[i]);
}

template <class Text>
void AppendGuidTo(Text& out, const uint8_t* bytes)
{
    // Stored order of the bytes as they appear in the text; -1 stands for a dash.
    static constexpr int kOrder[] = {3, 2, 1, 0, -1, 5, 4, -1, 7, 6, -1, 8, 9, -1, 10, 11, 12, 13, 14, 15};
    // The first three groups are written with their bytes reversed (3..0, then 5-4, then 7-6) and
    // the last two in stored order; 32 digits, 4 dashes and 2 braces make the 38 reserved units.
    out.reserve(out.size() + 38);
    out.push_back('{');
    for (int index : kOrder) {
        if (index < 0)
            out.push_back('-');
        else
            AppendHexByte(out, bytes[index]);
    }
    out.push_back('}');
}

}  // namespace

std::u16string BinaryText(const uint8_t* bytes, int32_t count)
{
    std::u16string out;
    AppendBinaryTo(out, bytes, count);
    return out;
}

// The Append forms add to whatever `out` already holds instead of replacing it.
void AppendBinaryText(std::string& out, const uint8_t* bytes, int32_t count)
{
    AppendBinaryTo(out, bytes, count);
}

std::u16string GuidText(const uint8_t* bytes)
{
    std::u16string out;
    AppendGuidTo(out, bytes);
    return out;
}

void AppendGuidText(std::string& out, const uint8_t* bytes)
{
    AppendGuidTo(out, bytes);
}
