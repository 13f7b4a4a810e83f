#pragma once
// RC4, the published stream cipher: a key of 1 to 256 bytes, one keystream byte XORed onto
// each byte of the data. Encoded Jet 4 pages use a 4-byte key; files encrypted with the
// CryptoAPI RC4 cipher use a 16-byte one.

#include <cstddef>
#include <cstdint>

// The keystream of one key, byte after byte; several Apply calls continue one stream.
class CRc4Stream {
public:
    CRc4Stream(const uint8_t* key, size_t keyLength);
    ~CRc4Stream();
    CRc4Stream(const CRc4Stream&) = delete;
    CRc4Stream& operator=(const CRc4Stream&) = delete;
    void Apply(uint8_t* data, size_t count);

private:
    uint8_t m_state[256];
    uint8_t m_nX = 0;
    uint8_t m_nY = 0;
};

// The 4-byte key is the value's bytes, little-endian.
void Rc4Apply(uint32_t key, uint8_t* data, size_t count);
