#include "reader/CellBytes.h"

#include <cstring>

// Out of line on purpose: the library's copy of a few bytes is quicker than the string
// instructions that an inlined copy of unknown length may become.
void CCellBytes::Assign(const uint8_t* src, int32_t count, int32_t padding)
{
    const size_t bytes = count > 0 ? static_cast<size_t>(count) : 0;
    const size_t zeros = padding > 0 ? static_cast<size_t>(padding) : 0;
    // At least one byte, so that a held value of no bytes still has a block to point at.
    const size_t need = bytes + zeros > 0 ? bytes + zeros : 1;
    if (need > m_nRoom) {
        // Rounded up, so that values of nearby lengths in later rows fit the same block.
        const size_t room = (need + 63) / 64 * 64;
        m_pBlock = std::make_unique_for_overwrite<uint8_t[]>(room);
        m_nRoom = room;
    }
    if (bytes > 0)
        std::memcpy(m_pBlock.get(), src, bytes);
    std::memset(m_pBlock.get() + bytes, 0, need - bytes);
    m_bHeld = true;
}

void CCellBytes::Release()
{
    m_pBlock.reset();
    m_nRoom = 0;
}
