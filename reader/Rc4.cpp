#include "reader/Rc4.h"

#include <utility>

void Rc4Apply(uint32_t key, uint8_t* data, size_t count)
{
    uint8_t k[4] = {static_cast<uint8_t>(key), static_cast<uint8_t>(key >> 8),
                    static_cast<uint8_t>(key >> 16), static_cast<uint8_t>(key >> 24)};
    uint8_t s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<uint8_t>(i);
    uint8_t j = 0;
    for (int i = 0; i < 256; ++i) {
        j = static_cast<uint8_t>(j + s[i] + k[i % 4]);
        std::swap(s[i], s[j]);
    }
    uint8_t x = 0;
    uint8_t y = 0;
    for (size_t n = 0; n < count; ++n) {
        x = static_cast<uint8_t>(x + 1);
        y = static_cast<uint8_t>(y + s[x]);
        std::swap(s[x], s[y]);
        data[n] ^= s[static_cast<uint8_t>(s[x] + s[y])];
    }
}
