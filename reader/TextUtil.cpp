/*
 * Converts between the reader's UTF-16 strings and byte strings. EncodeUtf8 is the only UTF-16 to
 * UTF-8 encoder: U16ToUtf8 and AppendU16AsUtf8 grow the string to the worst-case size of
 * kUtf8BytesPerUnit bytes per unit, let EncodeUtf8 write, then shrink it to the returned end.
 * Utf8Size and Utf8FittingUnits share FittingStart, which walks code points with CodePointAt and
 * sizes them with Utf8Bytes, so a lone surrogate counts as the three bytes of U+FFFD, just as the
 * encoder writes it. Utf8ToU16 decodes the other way and turns any bad sequence into U+FFFD.
 */
#include "reader/TextUtil.h"

#include <cstdint>
#include <cstring>

std::u16string Latin1ToU16(std::string_view text)
{
    // Each byte, read unsigned, is the code unit.
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    return std::u16string(bytes, bytes + text.size());
}

namespace {

constexpr bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The code point that starts at text[i] and the number of units it takes (two for a
// surrogate pair); an unpaired surrogate is U+FFFD.
struct CodePoint {
    uint32_t value;
    size_t units;
};
CodePoint CodePointAt(std::u16string_view text, size_t i)
{
    const char16_t c = text[i];
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
        return {0x10000 + ((uint32_t{c} - 0xD800) << 10) + (uint32_t{text[i + 1]} - 0xDC00), 2};
    // A low surrogate with no high one before it, or a high surrogate that is last or not followed
    // by a low one.
    if (IsHighSurrogate(c) || IsLowSurrogate(c))
        return {0xFFFD, 1};
    return {c, 1};
}

constexpr size_t Utf8Bytes(uint32_t cp)
{
    // U+FFFD from CodePointAt lands in the three-byte case, matching what EncodeUtf8 writes for
    // it.
    return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

}  // namespace

char* EncodeUtf8(std::u16string_view text, char* out)
{
    const char16_t* const units = text.data();
    const size_t count = text.size();
    size_t i = 0;
    while (i < count) {
        // Four ASCII units at a time: the common case of names, codes and plain text.
        if (i + 4 <= count) {
            uint64_t four;
            std::memcpy(&four, units + i, sizeof four);
            // The mask keeps bits 7 to 15 of each of the four 16-bit units, so zero means every
            // unit is below 80h; this holds in either byte order, and memcpy avoids an unaligned
            // load.
            if ((four & 0xFF80FF80FF80FF80ULL) == 0) {
                out[0] = static_cast<char>(units[i]);
                out[1] = static_cast<char>(units[i + 1]);
                out[2] = static_cast<char>(units[i + 2]);
                out[3] = static_cast<char>(units[i + 3]);
                out += 4;
                i += 4;
                continue;
            }
        }
        const char16_t c = units[i];
        if (c < 0x80) [[likely]] {
            // ASCII, the common case, byte for unit.
            *out++ = static_cast<char>(c);
            ++i;
            continue;
        }
        const CodePoint point = CodePointAt(text, i);
        const uint32_t cp = point.value;
        i += point.units;
        // Each branch writes the lead byte and any middle bytes; the last continuation byte is
        // written after the branches. For example, U+00E9 gives C3 A9.
        if (cp < 0x800) {
            *out++ = static_cast<char>(0xC0 | (cp >> 6));
        } else if (cp < 0x10000) {
            *out++ = static_cast<char>(0xE0 | (cp >> 12));
            *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        } else {
            *out++ = static_cast<char>(0xF0 | (cp >> 18));
            *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        }
        *out++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

std::string U16ToUtf8(std::u16string_view text)
{
    std::string out;
    AppendU16AsUtf8(out, text);
    return out;
}

void AppendU16AsUtf8(std::string& out, std::u16string_view text)
{
    const size_t before = out.size();
    // This worst case holds because a pair of units takes four bytes, within the six the two units
    // reserve.
    out.resize(before + text.size() * kUtf8BytesPerUnit);
    char* const end = EncodeUtf8(text, out.data() + before);
    // This shrinks to the bytes actually written and keeps whatever `out` held before.
    out.resize(static_cast<size_t>(end - out.data()));
}

namespace {

// The start of `text` whose UTF-8 fits in `limit` bytes, as units and bytes.
struct Utf8Start {
    size_t units = 0;
    size_t bytes = 0;
};
Utf8Start FittingStart(std::u16string_view text, size_t limit)
{
    Utf8Start start;
    while (start.units < text.size()) {
        const CodePoint point = CodePointAt(text, start.units);
        const size_t size = Utf8Bytes(point.value);
        // `start.bytes` never exceeds `limit`, so the subtraction cannot wrap around; a pair is
        // added whole or not at all, so the cut never splits it.
        if (size > limit - start.bytes)
            break;
        start.bytes += size;
        start.units += point.units;
    }
    return start;
}

}  // namespace

size_t Utf8Size(std::u16string_view text)
{
    // With SIZE_MAX as the limit the loop never breaks, so the byte count covers the whole text.
    return FittingStart(text, SIZE_MAX).bytes;
}

size_t Utf8FittingUnits(std::u16string_view text, size_t bytes)
{
    return FittingStart(text, bytes).units;
}

std::u16string Utf8ToU16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // A byte that starts no sequence (a stray continuation byte, or F8h and above) keeps
        // U+FFFD and need 0, so `ok` is false below.
        uint32_t cp = 0xFFFD;
        size_t need = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            need = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            need = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            need = 3;
        }
        ++i;
        bool ok = (c < 0x80) || need > 0;
        for (size_t k = 0; k < need && ok; ++k) {
            // On a missing or bad continuation byte, `i` stays on that byte, so it is decoded
            // afresh as the start of the next sequence rather than swallowed.
            if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
            ++i;
        }
        if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            cp = 0xFFFD;
        // A code point above the Basic Multilingual Plane is split into a high and low surrogate,
        // for example 1F600h into D83D DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}
