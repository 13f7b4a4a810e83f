#pragma once
// RC4, the published stream cipher, as encoded Jet 4 pages use it: a 4-byte key, one
// keystream byte XORed onto each byte of the page.

#include <cstddef>
#include <cstdint>

void Rc4Apply(uint32_t key, uint8_t* data, size_t count);
