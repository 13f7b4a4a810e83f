#include "Utf8Writer.h"

#include <algorithm>
#include <cstdint>

void CUtf8Writer::Put(std::u16string_view text)
{
    // Writes in pieces small enough that the buffer needs to grow by at most 3 bytes a unit.
    constexpr size_t kPiece = 4096;
    while (!text.empty()) {
        size_t n = std::min(text.size(), kPiece);
        // Keep a surrogate pair within one piece.
        if (n < text.size() && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF)
            --n;
        if (n == 0)
            n = 1;
        const size_t used = m_buffer.size();
        m_buffer.resize(used + 3 * n);
        char* out = m_buffer.data() + used;
        for (size_t i = 0; i < n; ++i) {
            uint32_t cu = text[i];
            if (cu < 0x80) {
                *out++ = static_cast<char>(cu);
                continue;
            }
            if (cu < 0x800) {
                *out++ = static_cast<char>(0xC0 | (cu >> 6));
                *out++ = static_cast<char>(0x80 | (cu & 0x3F));
                continue;
            }
            uint32_t cp = cu;
            if (cu >= 0xD800 && cu <= 0xDFFF) {
                // A high surrogate followed by a low one is one code point; any other is U+FFFD.
                if (cu <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
                    cp = 0x10000 + ((cu - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
                    ++i;
                } else {
                    cp = 0xFFFD;
                }
            }
            if (cp < 0x10000) {
                *out++ = static_cast<char>(0xE0 | (cp >> 12));
            } else {
                *out++ = static_cast<char>(0xF0 | (cp >> 18));
                *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            }
            *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (cp & 0x3F));
        }
        m_buffer.resize(static_cast<size_t>(out - m_buffer.data()));
        text.remove_prefix(n);
        FlushIfFull();
    }
}

void CUtf8Writer::Flush()
{
    if (!m_buffer.empty()) {
        std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_pOut);
        m_buffer.clear();
    }
    std::fflush(m_pOut);
}
