/*
 * Turns a database header into command-line wording: the generation name from its version byte,
 * and the cause to show when Auto Detect refuses a file. HeaderProblem checks its cases in order:
 * empty leading bytes, a stored format name with a version byte above 2, a stored format name
 * otherwise, and finally a quotation of the leading bytes as text or as hex. GenerationName falls
 * back to "unknown (version byte N)", and HeaderProblem relies on that "unknown" prefix to pick
 * its wording.
 */
#include "cli/HeaderText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "reader/TextUtil.h"

namespace {

// A short quotation of the header when it reads as text (one line, no control characters);
// empty otherwise.
std::string QuotedText(const uint8_t* bytes, size_t count)
{
    size_t end = 0;
    while (end < count && bytes[end] != '\n' && bytes[end] != '\r')
        ++end;
    if (end == 0)
        return {};
    const std::string raw(reinterpret_cast<const char*>(bytes), end);
    const std::u16string text = Utf8ToU16(raw);
    for (char16_t c : text)
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xFFFD)
            return {};
    // When end equals count, the line ran to the end of the leading bytes, so the file may hold
    // more of it and the quotation ends in "...".
    return "text \"" + raw + (end == count ? "...\"" : "\"");
}

}  // namespace

std::string GenerationName(uint8_t versionByte)
{
    const std::string name = FormatNameOfVersion(versionByte);
    return name.empty() ? "unknown (version byte " + std::to_string(versionByte) + ")" : name;
}

std::string HeaderProblem(const DatabaseHeader& header)
{
    const std::string& leading = header.leadingBytes;
    if (leading.empty())
        return "not an Access database (the file is empty)";
    const size_t count = leading.size();
    const uint8_t* head = reinterpret_cast<const uint8_t*>(leading.data());
    if (header.formatNameStored && header.versionByte > 2) {
        const uint8_t versionByte = static_cast<uint8_t>(header.versionByte);
        const std::string version = "version byte " + std::to_string(versionByte);
        const std::string generation = GenerationName(versionByte);
        // rfind with position 0 is a prefix test: it only matches "unknown" at the very start of
        // the name.
        return (generation.rfind("unknown", 0) == 0 ? "an Access header of an unknown version (" + version + ")"
                                                    : "an Access header of " + generation + " (" + version +
                                                          "), which Auto Detect does not take") +
               "; '--file-version 2000' reads it as Jet 4";
    }
    if (header.formatNameStored)
        return "not an Access database (the header is cut short or damaged after its format name)";

    std::string holds = QuotedText(head, count);
    if (holds.empty()) {
        holds = "the bytes";
        // At most eight bytes are shown in hex. For example, ten leading bytes give "the bytes 00
        // 01 02 03 04 05 06 07 ...", and three give " 00 01 02" without the ellipsis.
        for (size_t i = 0; i < std::min<size_t>(count, 8); ++i) {
            char hex[4];
            std::snprintf(hex, sizeof hex, " %02X", head[i]);
            holds += hex;
        }
        if (count > 8)
            holds += " ...";
    }
    return "not an Access database (it begins with " + holds + ")";
}
