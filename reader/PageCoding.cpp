#include "reader/PageCoding.h"

#include "reader/Rc4.h"

void ApplyPageCoding(PageCoding coding, uint32_t storedKey, int64_t page, uint8_t* buffer, uint32_t size)
{
    uint32_t key = storedKey ^ PAGE_KEY_MASK_1;
    switch (coding) {
    case PageCoding::Plain:
        return;
    case PageCoding::FirstKey:
        break;
    case PageCoding::SecondKey:
        key ^= PAGE_KEY_MASK_2;
        break;
    }
    Rc4Apply(static_cast<uint32_t>(page) ^ key, buffer, size);
}
