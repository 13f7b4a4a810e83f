/*
 * RC4 coding: the constructor runs the key schedule, Apply draws keystream from the saved indices
 * so that calls continue one stream, and Rc4Apply codes one buffer with a fresh stream made from a
 * 32-bit key.
 */
#include "reader/Rc4.h"

#include <cstring>
#include <utility>

CRc4Stream::CRc4Stream(const uint8_t* key, size_t keyLength)
{
    for (int i = 0; i < 256; ++i)
        m_state[i] = static_cast<uint8_t>(i);
    // An empty key keeps the identity permutation and avoids a modulo by zero.
    if (keyLength == 0)
        return;
    uint8_t j = 0;
    for (size_t i = 0; i < 256; ++i) {
        j = static_cast<uint8_t>(j + m_state[i] + key[i % keyLength]);
        std::swap(m_state[i], m_state[j]);
    }
}

CRc4Stream::~CRc4Stream()
{
    // The state would let the keystream be continued: leave nothing of it behind.
    volatile uint8_t* state = m_state;
    // Written through a volatile pointer so that the wipe is not dropped as a dead store.
    for (size_t i = 0; i < sizeof m_state; ++i)
        state[i] = 0;
}

void CRc4Stream::Apply(uint8_t* data, size_t count)
{
    uint8_t x = m_nX;
    uint8_t y = m_nY;
    for (size_t n = 0; n < count; ++n) {
        x = static_cast<uint8_t>(x + 1);
        y = static_cast<uint8_t>(y + m_state[x]);
        std::swap(m_state[x], m_state[y]);
        data[n] ^= m_state[static_cast<uint8_t>(m_state[x] + m_state[y])];
    }
    m_nX = x;
    m_nY = y;
}

void Rc4Apply(uint32_t key, uint8_t* data, size_t count)
{
    // Key 0x04030201 gives the key bytes 01 02 03 04.
    const uint8_t k[4] = {static_cast<uint8_t>(key), static_cast<uint8_t>(key >> 8),
                          static_cast<uint8_t>(key >> 16), static_cast<uint8_t>(key >> 24)};
    CRc4Stream stream(k, sizeof k);
    stream.Apply(data, count);
}
