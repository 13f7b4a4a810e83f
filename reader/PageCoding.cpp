/*
 * Turns the stored header value into the pages' RC4 key, then codes each page with that key XORed
 * with its page number.
 */
#include "reader/PageCoding.h"

#include "reader/Rc4.h"

uint32_t PageCodingKey(PageCoding coding, uint32_t storedKey)
{
    switch (coding) {
    case PageCoding::Plain:
        return 0;
    case PageCoding::FirstKey:
        return storedKey ^ PAGE_KEY_MASK_1;
    case PageCoding::SecondKey:
        return storedKey ^ PAGE_KEY_MASK_1 ^ PAGE_KEY_MASK_2;
    }
    return 0;
}

void ApplyPageCoding(PageCoding coding, uint32_t storedKey, int64_t page, uint8_t* buffer, uint32_t size)
{
    if (coding == PageCoding::Plain)
        return;
    // The page number is cut to 32 bits before the XOR.
    Rc4Apply(static_cast<uint32_t>(page) ^ PageCodingKey(coding, storedKey), buffer, size);
}
