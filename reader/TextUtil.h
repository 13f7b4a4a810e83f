#pragma once
// Conversions between the UTF-16 texts that the reader produces and the byte strings
// of the C library, the command line and the file system.

#include <string>
#include <string_view>

// ASCII (or ISO 8859-1) bytes to UTF-16, one code unit per byte.
std::u16string Latin1ToU16(std::string_view text);

// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string U16ToUtf8(std::u16string_view text);
// The same, appended to `out`.
void AppendU16AsUtf8(std::string& out, std::u16string_view text);

// UTF-8 to UTF-16; invalid sequences become U+FFFD.
std::u16string Utf8ToU16(std::string_view text);
