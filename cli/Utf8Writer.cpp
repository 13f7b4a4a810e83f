#include "Utf8Writer.h"

#include <algorithm>
#include <cstdint>

void CUtf8Writer::Put(std::u16string_view text)
{
    // Converts in pieces that fit the buffer's free room at 3 bytes a unit.
    constexpr size_t kPiece = 4096;
    while (!text.empty()) {
        size_t n = std::min(text.size(), kPiece);
        // Keep a surrogate pair within one piece.
        if (n < text.size() && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF)
            --n;
        if (n == 0)
            n = 1;
        if (kBufferBytes - m_nUsed < 3 * n)
            WriteOut();
        char* out = m_pBuffer.get() + m_nUsed;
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
        m_nUsed = static_cast<size_t>(out - m_pBuffer.get());
        text.remove_prefix(n);
    }
}

void CUtf8Writer::PutLong(std::string_view text)
{
    while (!text.empty()) {
        if (m_nUsed == kBufferBytes)
            WriteOut();
        const size_t n = std::min(text.size(), kBufferBytes - m_nUsed);
        std::memcpy(m_pBuffer.get() + m_nUsed, text.data(), n);
        m_nUsed += n;
        text.remove_prefix(n);
    }
}

void CUtf8Writer::WriteOut()
{
    if (m_nUsed > 0) {
        std::fwrite(m_pBuffer.get(), 1, m_nUsed, m_pOut);
        m_nUsed = 0;
    }
    // Each block goes out at once, so what follows on standard error comes after it.
    std::fflush(m_pOut);
}

void CUtf8Writer::Flush()
{
    WriteOut();
}
