#include "HeaderText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "DatabaseHeader.h"
#include "TextUtil.h"

namespace {

// Bytes 4-19 of the first page: the format's name, ending in a zero byte.
constexpr size_t kSignatureOffset = 4;
constexpr const char kJetSignature[] = "Standard Jet DB";
constexpr const char kAceSignature[] = "Standard ACE DB";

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
    return "text \"" + raw + (end == count ? "...\"" : "\"");
}

}  // namespace

std::string GenerationName(uint8_t versionByte)
{
    const std::string name = FormatNameOfVersion(versionByte);
    return name.empty() ? "unknown (version byte " + std::to_string(versionByte) + ")" : name;
}

std::string HeaderProblem(const CReadOnlyFile& probe)
{
    uint8_t head[32] = {};
    const int64_t got = probe.ReadAt(0, head, sizeof head);
    if (got <= 0)
        return "not an Access database (the file is empty)";
    const size_t count = static_cast<size_t>(got);
    const bool signature =
        count >= kSignatureOffset + sizeof kJetSignature &&
        (std::memcmp(head + kSignatureOffset, kJetSignature, sizeof kJetSignature) == 0 ||
         std::memcmp(head + kSignatureOffset, kAceSignature, sizeof kAceSignature) == 0);
    if (signature && count > 20 && head[20] > 2) {
        const std::string version = "version byte " + std::to_string(head[20]);
        const std::string generation = GenerationName(head[20]);
        return (generation.rfind("unknown", 0) == 0 ? "an Access header of an unknown version (" + version + ")"
                                                    : "an Access header of " + generation + " (" + version +
                                                          "), which Auto Detect does not take") +
               "; '--file-version 2000' reads it as Jet 4";
    }
    if (signature)
        return "not an Access database (the header is cut short or damaged after its format name)";

    std::string holds = QuotedText(head, std::min<size_t>(count, 24));
    if (holds.empty()) {
        holds = "the bytes";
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
