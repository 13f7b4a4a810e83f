#pragma once
// Little-endian field access. Every multi-byte number in a Jet file is little-endian.
// These helpers never look at memory beyond the bytes named; callers check positions first.

#include <cstddef>
#include <cstdint>

inline uint16_t ReadU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t ReadU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline int32_t ReadI32(const uint8_t* p)
{
    return static_cast<int32_t>(ReadU32(p));
}

inline uint64_t ReadU64(const uint8_t* p)
{
    return static_cast<uint64_t>(ReadU32(p)) | (static_cast<uint64_t>(ReadU32(p + 4)) << 32);
}

inline void WriteU16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

inline void WriteU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Bounded reads: a field that does not lie wholly inside [0, size) reads as zero.
inline uint16_t ReadU16At(const uint8_t* base, size_t size, int64_t pos)
{
    if (pos < 0 || static_cast<uint64_t>(pos) + 2 > size)
        return 0;
    return ReadU16(base + pos);
}

inline uint32_t ReadU32At(const uint8_t* base, size_t size, int64_t pos)
{
    if (pos < 0 || static_cast<uint64_t>(pos) + 4 > size)
        return 0;
    return ReadU32(base + pos);
}

inline uint8_t ReadU8At(const uint8_t* base, size_t size, int64_t pos)
{
    if (pos < 0 || static_cast<uint64_t>(pos) >= size)
        return 0;
    return base[pos];
}
