#pragma once
// The texts of a VBA project in its code page (PROJECTCODEPAGE: 1252 for Western Europe,
// 932 Japanese, 65001 UTF-8 ...) turned into UTF-8.

#include <cstdint>
#include <string>

// `bytes` in code page `codePage` as UTF-8. A sequence that the code page does not define
// becomes U+FFFD; a code page that iconv does not know reads as Windows-1252, and `known`
// (when given) is set false.
std::string CodePageToUtf8(const std::string& bytes, uint16_t codePage, bool* known = nullptr);
