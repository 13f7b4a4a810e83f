#pragma once
// Small text helpers of the catalog listings.

#include <string>
#include <string_view>
#include <vector>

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

// A number in decimal, as UTF-16.
inline std::u16string DecimalText(long long value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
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
