#include "reader/CellBytes.h"

void CCellBytes::Grow(size_t need)
{
    // Rounded up, so that values of nearby lengths in later rows fit the same block.
    const size_t room = (need + 63) / 64 * 64;
    m_pBlock = std::make_unique_for_overwrite<uint8_t[]>(room);
    m_nRoom = room;
}

void CCellBytes::Release()
{
    m_pBlock.reset();
    m_nRoom = 0;
}
