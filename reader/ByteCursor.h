#pragma once
// A forward reader over a block of bytes whose every step is checked against the block's end:
// a field that does not fit sets the cursor's failure and reads as zero, so that a decoder of a
// damaged structure can read on and look at Ok() once, never past the block.

#include <cstddef>
#include <cstdint>
#include <string>

#include "reader/ByteOrder.h"

class CByteCursor {
public:
    CByteCursor(const uint8_t* data, size_t size) : m_pData(data), m_nSize(size) {}

    bool Ok() const { return !m_bFailed; }
    size_t Position() const { return m_nPos; }
    size_t Left() const { return m_nPos <= m_nSize ? m_nSize - m_nPos : 0; }
    const uint8_t* Here() const { return m_pData + m_nPos; }

    uint16_t U16() { return Fits(2) ? ReadU16(Take(2)) : 0; }
    uint32_t U32() { return Fits(4) ? ReadU32(Take(4)) : 0; }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    // `count` bytes; null (and failed) when fewer are left.
    const uint8_t* Bytes(size_t count) { return Fits(count) ? Take(count) : nullptr; }
    bool Skip(size_t count) { return Bytes(count) != nullptr || count == 0; }
    // A text of single bytes ending at a NUL (the NUL is stepped over); failed when no NUL follows.
    std::string ZeroEnded()
    {
        for (size_t end = m_nPos; end < m_nSize; ++end)
            if (m_pData[end] == 0) {
                std::string text(reinterpret_cast<const char*>(m_pData + m_nPos), end - m_nPos);
                m_nPos = end + 1;
                return text;
            }
        m_bFailed = true;
        return {};
    }

private:
    bool Fits(size_t count)
    {
        if (m_bFailed || count > Left()) {
            m_bFailed = true;
            return false;
        }
        return true;
    }
    const uint8_t* Take(size_t count)
    {
        const uint8_t* at = m_pData + m_nPos;
        m_nPos += count;
        return at;
    }

    const uint8_t* m_pData;
    size_t m_nSize;
    size_t m_nPos = 0;
    bool m_bFailed = false;
};
