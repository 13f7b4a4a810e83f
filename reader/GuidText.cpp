// Binary values and GUIDs as upper-case hexadecimal texts.

#include "ValueText.h"

namespace {
constexpr char16_t kHexDigits[] = u"0123456789ABCDEF";

inline void AppendHexByte(std::u16string& out, uint8_t byte)
{
    out.push_back(kHexDigits[byte >> 4]);
    out.push_back(kHexDigits[byte & 0x0F]);
}
}  // namespace

std::u16string BinaryText(const uint8_t* bytes, int32_t count)
{
    std::u16string out;
    out.reserve(2 + 2 * static_cast<size_t>(count > 0 ? count : 0));
    out += u"0x";
    for (int32_t i = 0; i < count; ++i)
        AppendHexByte(out, bytes[i]);
    return out;
}

std::u16string GuidText(const uint8_t* bytes)
{
    // Stored order of the bytes as they appear in the text; -1 stands for a dash.
    static constexpr int kOrder[] = {3, 2, 1, 0, -1, 5, 4, -1, 7, 6, -1, 8, 9, -1, 10, 11, 12, 13, 14, 15};
    std::u16string out;
    out.reserve(38);
    out.push_back(u'{');
    for (int index : kOrder) {
        if (index < 0)
            out.push_back(u'-');
        else
            AppendHexByte(out, bytes[index]);
    }
    out.push_back(u'}');
    return out;
}
