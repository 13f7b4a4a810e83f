#include "reader/CellBytes.h"

#include <cstring>

// Out of line on purpose: the library's copy of a few bytes is quicker than the string
// instructions that an inlined copy of unknown length may become.
void CCellBytes::AssignAny(const uint8_t* src, int32_t count, int32_t padding)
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
    uint8_t* const block = m_pBlock.get();
    // The sizes of the fixed-length values copy as single moves; the library copies the rest.
    if (bytes > 0 && !CopyFixed(block, src, bytes))
        std::memcpy(block, src, bytes);
    // The usual padding of a few bytes as one store of eight zeros when the room takes it (the
    // bytes beyond the padding belong to no value).
    if (need - bytes <= 8 && bytes + 8 <= m_nRoom) {
        const uint64_t zeros8 = 0;
        std::memcpy(block + bytes, &zeros8, 8);
    } else {
        std::memset(block + bytes, 0, need - bytes);
    }
    m_bHeld = true;
}

void CCellBytes::Release()
{
    m_pBlock.reset();
    m_nRoom = 0;
}
