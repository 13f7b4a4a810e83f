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
    CCellBytes(CCellBytes&&) noexcept = default;
    CCellBytes& operator=(CCellBytes&&) noexcept = default;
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
        const size_t bytes = count > 0 ? static_cast<size_t>(count) : 0;
        const size_t zeros = padding > 0 ? static_cast<size_t>(padding) : 0;
        // At least one byte, so that a held value of no bytes still has a block to point at.
        const size_t need = bytes + zeros > 0 ? bytes + zeros : 1;
        if (need > m_nRoom)
            Grow(need);
        if (bytes > 0)
            std::memcpy(m_pBlock.get(), src, bytes);
        std::memset(m_pBlock.get() + bytes, 0, need - bytes);
        m_bHeld = true;
    }
    // Bytes of room of the block, held or not.
    size_t Room() const { return m_nRoom; }

private:
    // A block of at least `need` bytes in place of the present one (whose bytes are dropped).
    void Grow(size_t need);
    void Release();

    std::unique_ptr<uint8_t[]> m_pBlock;
    size_t m_nRoom = 0;
    bool m_bHeld = false;
};
