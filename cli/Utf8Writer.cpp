#include "cli/Utf8Writer.h"

#include <algorithm>

#include "reader/TextUtil.h"

void CUtf8Writer::Put(std::u16string_view text)
{
    // Converts in pieces that fit the buffer's free room at the most bytes a unit can take.
    constexpr size_t kPiece = 4096;
    while (!text.empty()) {
        size_t n = std::min(text.size(), kPiece);
        // Keep a surrogate pair within one piece.
        if (n < text.size() && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF)
            --n;
        if (n == 0)
            n = 1;
        if (kBufferBytes - m_nUsed < kUtf8BytesPerUnit * n)
            WriteOut();
        char* const out = EncodeUtf8(text.substr(0, n), m_pBuffer.get() + m_nUsed);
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
