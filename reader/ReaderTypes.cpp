/*
 * Parses a decimal integer from UTF-16 text, saturating at the int32 range.
 */
#include "reader/ReaderTypes.h"

#include <cstring>

int32_t TextToInt(const std::u16string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    int64_t value = 0;
    // Reading stops at the first non-digit, so "12ab" gives 12 and text with no digits gives 0.
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        value = value * 10 + (text[i] - u'0');
        // Capping at 2^31 keeps "-2147483648" exact and stops overflow; "99999999999" caps at
        // 2147483648, then the later clamp gives 2147483647.
        if (value > 0x7FFFFFFFLL + 1)
            value = 0x7FFFFFFFLL + 1;
        ++i;
    }
    if (negative)
        value = -value;
    if (value > 0x7FFFFFFFLL)
        value = 0x7FFFFFFFLL;
    return static_cast<int32_t>(value);
}
