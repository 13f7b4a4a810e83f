#pragma once
// Small text helpers of the catalog listings.

#include <string>
#include <string_view>
#include <vector>

#include "reader/TextUtil.h"  // DecimalText

// True for the ASCII white-space characters (blank, tab, LF, VT, FF, CR), which the listings
// strip from the names and expressions of the system tables. TrimUnicodeSpace (reader), which
// the table definitions' own names go through, strips also U+00A0 and U+3000.
inline bool IsAsciiSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

// The text without leading and trailing ASCII white space.
inline std::u16string TrimAsciiSpace(std::u16string_view text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsAsciiSpace(text[begin]))
        ++begin;
    while (end > begin && IsAsciiSpace(text[end - 1]))
        --end;
    return std::u16string(text.substr(begin, end - begin));
}

// Removes up to `count` characters from the end of the text.
inline void DropLast(std::u16string& text, size_t count)
{
    text.resize(text.size() > count ? text.size() - count : 0);
}

// An index's column list as the tree shows it under "Column Names : ": the names joined by
// " , ", with one blank after the last.
inline std::u16string IndexColumnsText(const std::vector<std::u16string>& names)
{
    std::u16string text;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            text += u" , ";
        text += names[i];
    }
    if (!names.empty())
        text += u' ';
    return text;
}
