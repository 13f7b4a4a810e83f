/*
 * Holds secret bytes in one owned heap block and wipes them with OPENSSL_cleanse before dropping
 * them: Clear and the destructor wipe the whole capacity, Truncate wipes the cut tail, and Reserve
 * wipes the old block when growing. A move hands the block over and leaves the source empty with
 * no block. Utf16Le reads the bytes as UTF-8 into a new secret string of UTF-16LE units.
 */
#include "reader/SecretString.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cstring>
#include <utility>

CSecretString::CSecretString(const void* data, size_t size)
{
    Append(data, size);
}

CSecretString::~CSecretString()
{
    Clear();
    // Clear wipes but keeps the block, so it is freed only here.
    delete[] m_pData;
}

CSecretString::CSecretString(CSecretString&& other) noexcept
    : m_pData(std::exchange(other.m_pData, nullptr)), m_nSize(std::exchange(other.m_nSize, 0)),
      m_nCapacity(std::exchange(other.m_nCapacity, 0))
{
}

CSecretString& CSecretString::operator=(CSecretString&& other) noexcept
{
    if (this != &other) {
        Clear();
        delete[] m_pData;
        m_pData = std::exchange(other.m_pData, nullptr);
        m_nSize = std::exchange(other.m_nSize, 0);
        m_nCapacity = std::exchange(other.m_nCapacity, 0);
    }
    return *this;
}

void CSecretString::Reserve(size_t capacity)
{
    if (capacity <= m_nCapacity)
        return;
    // The old block is wiped before it is given back, so growing leaves no copy behind.
    char* grown = new char[capacity];
    if (m_nSize > 0)
        std::memcpy(grown, m_pData, m_nSize);
    if (m_pData != nullptr) {
        OPENSSL_cleanse(m_pData, m_nCapacity);
        delete[] m_pData;
    }
    m_pData = grown;
    m_nCapacity = capacity;
}

void CSecretString::Assign(const void* data, size_t size)
{
    Clear();
    Append(data, size);
}

void CSecretString::Append(const void* data, size_t size)
{
    if (size == 0)
        return;
    if (m_nSize + size > m_nCapacity)
        Reserve(std::max<size_t>(m_nSize + size, m_nCapacity < 32 ? 32 : m_nCapacity * 2));
    std::memcpy(m_pData + m_nSize, data, size);
    m_nSize += size;
}

void CSecretString::Truncate(size_t size)
{
    if (size >= m_nSize)
        return;
    OPENSSL_cleanse(m_pData + size, m_nSize - size);
    m_nSize = size;
}

void CSecretString::Clear()
{
    if (m_pData != nullptr)
        OPENSSL_cleanse(m_pData, m_nCapacity);
    m_nSize = 0;
}

CSecretString CSecretString::Utf16Le() const
{
    CSecretString out;
    // Each input byte gives at most two output bytes, so Append never regrows.
    out.Reserve(m_nSize * 2 + 4);
    const uint8_t* s = Bytes();
    size_t i = 0;
    auto put = [&out](uint32_t unit) {
        const char pair[2] = {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
        out.Append(pair, 2);
    };
    while (i < m_nSize) {
        const uint8_t b = s[i];
        size_t length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        bool valid = length > 0 && i + length <= m_nSize;
        uint32_t code = length == 1 ? b : length == 2 ? (b & 0x1Fu) : length == 3 ? (b & 0x0Fu) : (b & 0x07u);
        for (size_t k = 1; valid && k < length; ++k) {
            valid = (s[i + k] & 0xC0) == 0x80;
            code = (code << 6) | (s[i + k] & 0x3Fu);
        }
        // A byte starting no complete sequence, or a value past 10FFFFh, goes out as one unit of
        // its own value (a lone E9h becomes 00E9h), and the scan moves one byte.
        if (!valid || code > 0x10FFFF) {
            put(b);
            ++i;
            continue;
        }
        // F0 9F 98 80 gives 1F600h; less 10000h is F600h, split into D83Dh and DE00h.
        if (code >= 0x10000) {
            code -= 0x10000;
            put(0xD800 + (code >> 10));
            put(0xDC00 + (code & 0x3FF));
        } else {
            put(code);
        }
        i += length;
        code = 0;
    }
    return out;
}
