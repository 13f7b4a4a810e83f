#pragma once
// Conversions between the UTF-16 texts that the reader produces and the byte strings
// of the C library, the command line and the file system, and the decimal text of a number.
//
// UTF-16 becomes UTF-8 in one place: EncodeUtf8 below. Every other way to UTF-8 (a string,
// an appended string, a buffered output, a byte count, a cut at a byte limit) goes through it
// or through its byte count, so they all agree on what an unpaired surrogate becomes.

#include <cstddef>
#include <string>
#include <string_view>

// ASCII (or ISO 8859-1) bytes to UTF-16, one code unit per byte.
std::u16string Latin1ToU16(std::string_view text);

// UTF-8 takes at most three bytes per UTF-16 unit: one to three for a unit of the Basic
// Multilingual Plane (U+FFFD, three bytes, for an unpaired surrogate), four for a pair.
inline constexpr size_t kUtf8BytesPerUnit = 3;

// Writes `text` as UTF-8 at `out`, which has room for kUtf8BytesPerUnit bytes per unit of
// `text`; returns the end of what was written. A high surrogate followed by a low one is one
// code point of four bytes; any other surrogate becomes U+FFFD.
char* EncodeUtf8(std::u16string_view text, char* out);

// UTF-16 to UTF-8 (as EncodeUtf8).
std::string U16ToUtf8(std::u16string_view text);
// The same, appended to `out`.
void AppendU16AsUtf8(std::string& out, std::u16string_view text);
// The number of bytes that EncodeUtf8 writes for `text`.
size_t Utf8Size(std::u16string_view text);
// The number of units at the start of `text` whose UTF-8 takes at most `bytes` bytes: the
// longest such start that does not end between the two halves of a surrogate pair.
size_t Utf8FittingUnits(std::u16string_view text, size_t bytes);

// UTF-8 to UTF-16; invalid sequences become U+FFFD.
std::u16string Utf8ToU16(std::string_view text);

// A number in decimal ("-12", "0"), as UTF-16 (the digits that AppendDecimal writes as UTF-8).
inline std::u16string DecimalText(long long value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}
