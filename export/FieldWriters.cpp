/*
 * Writes UTF-16 text into a byte string as UTF-8, and gives the JSON escape for one character.
 */
#include "export/FieldWriters.h"

#include <array>

#include "reader/TextUtil.h"

void CStringSink::Put(std::u16string_view text)
{
    AppendU16AsUtf8(m_out, text);
}

std::string_view JsonEscape(unsigned c)
{
    switch (c) {
    case '"': return "\\\"";
    case '\\': return "\\\\";
    case '\n': return "\\n";
    case '\r': return "\\r";
    case '\t': return "\\t";
    default: break;
    }
    // The other control characters as \u and four upper-case hexadecimal digits.
    static constexpr auto kControls = [] {
        std::array<std::array<char, 6>, 0x20> escapes{};
        constexpr char kHex[] = "0123456789ABCDEF";
        for (unsigned n = 0; n < escapes.size(); ++n)
            escapes[n] = {'\\', 'u', '0', '0', kHex[n >> 4], kHex[n & 15]};
        return escapes;
    }();
    if (c >= kControls.size())
        return {};
    return std::string_view(kControls[c].data(), kControls[c].size());
}
