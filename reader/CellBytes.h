#pragma once
// The bytes of one value cell: a copy of the value followed by zero bytes of padding, in a
// block that keeps its room when the cell is emptied or filled again. A walk that reuses one
// row of cells for every row of a table then makes no heap block per cell; a cell that held
// a long value (a memo or an OLE object loaded whole) gives a large block back when it is
// emptied, so that what a row of cells keeps stays small.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

class CCellBytes {
public:
    // The most bytes of room that an emptied cell keeps: a value of a row with its padding
    // fits, a long value loaded whole does not.
    static constexpr size_t kKeptRoom = 8192;

    CCellBytes() = default;
    // A cell moved from holds no bytes and no room.
    CCellBytes(CCellBytes&& other) noexcept
        : m_pBlock(std::move(other.m_pBlock)), m_nRoom(other.m_nRoom), m_bHeld(other.m_bHeld)
    {
        other.m_nRoom = 0;
        other.m_bHeld = false;
    }
    CCellBytes& operator=(CCellBytes&& other) noexcept
    {
        if (this != &other) {
            m_pBlock = std::move(other.m_pBlock);
            m_nRoom = other.m_nRoom;
            m_bHeld = other.m_bHeld;
            other.m_nRoom = 0;
            other.m_bHeld = false;
        }
        return *this;
    }
    CCellBytes(const CCellBytes&) = delete;
    CCellBytes& operator=(const CCellBytes&) = delete;

    // The value's first byte; null when the cell holds no bytes.
    uint8_t* get() const { return m_bHeld ? m_pBlock.get() : nullptr; }
    explicit operator bool() const { return m_bHeld; }
    bool operator==(std::nullptr_t) const { return !m_bHeld; }
    uint8_t& operator[](size_t index) const { return m_pBlock[index]; }

    // Holds no bytes any more; the room stays unless it is larger than kKeptRoom.
    void reset()
    {
        m_bHeld = false;
        if (m_nRoom > kKeptRoom)
            Release();
    }
    // Holds `count` bytes copied from `src` followed by `padding` zero bytes (count below 0
    // counts as 0). The block is reused when it has the room.
    void Assign(const uint8_t* src, int32_t count, int32_t padding)
    {
        // A fixed-length value (1, 2, 4 or 8 bytes) with a few bytes of padding into a block
        // that has the room: single moves of known size, the padding as eight zeros (the bytes
        // beyond the padding belong to no value).
        if (padding >= 0 && padding <= 8 && m_nRoom >= 16 && count > 0 &&
            CopyFixed(m_pBlock.get(), src, static_cast<size_t>(count))) {
            uint8_t* const block = m_pBlock.get();
            const uint64_t zeros = 0;
            std::memcpy(block + count, &zeros, 8);
            m_bHeld = true;
            return;
        }
        AssignAny(src, count, padding);
    }
    // Bytes of room of the block, held or not.
    size_t Room() const { return m_nRoom; }

private:
    // Copies a value of a fixed-length type's size (1, 2, 4 or 8 bytes) as one move of known
    // size; false (nothing copied) for any other count.
    static bool CopyFixed(uint8_t* block, const uint8_t* src, size_t count)
    {
        switch (count) {
        case 1:
            block[0] = src[0];
            return true;
        case 2:
            std::memcpy(block, src, 2);
            return true;
        case 4:
            std::memcpy(block, src, 4);
            return true;
        case 8:
            std::memcpy(block, src, 8);
            return true;
        default:
            return false;
        }
    }
    // Assign for every other value, and the first into a block without room.
    void AssignAny(const uint8_t* src, int32_t count, int32_t padding);
    void Release();

    std::unique_ptr<uint8_t[]> m_pBlock;
    size_t m_nRoom = 0;
    bool m_bHeld = false;
};
