#pragma once
// Small text helpers of the catalog listings.

#include <string>
#include <string_view>

#include "TextUtil.h"  // DecimalText

// True for the white-space characters that the listings strip from names.
inline bool IsListingSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

// The text without leading and trailing white space.
inline std::u16string TrimText(std::u16string_view text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsListingSpace(text[begin]))
        ++begin;
    while (end > begin && IsListingSpace(text[end - 1]))
        --end;
    return std::u16string(text.substr(begin, end - begin));
}

// Removes up to `count` characters from the end of the text.
inline void DropLast(std::u16string& text, size_t count)
{
    text.resize(text.size() > count ? text.size() - count : 0);
}
