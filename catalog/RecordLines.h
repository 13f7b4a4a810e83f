#pragma once
// Lines of the record grid in compact form: the texts of all cells of a block of lines in one
// buffer, and the end offset of every cell. A million-line table costs its text and one
// offset per cell, no object per cell.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CRecordLines {
public:
    CRecordLines() = default;

    size_t LineCount() const { return m_lineStarts.size(); }
    bool Empty() const { return m_lineStarts.empty(); }
    // Starts a new last line; cells are then appended to it in column order.
    void BeginLine();
    void AppendCell(std::u16string_view text);
    // Removes the last line (the one begun last).
    void RemoveLastLine();
    // Number of cells of a line (lines may differ: a deleted row carries one more cell).
    int CellCount(size_t line) const;
    // Text of a cell; the empty text for a cell the line does not have.
    std::u16string_view Cell(size_t line, int column) const;
    // Moves all lines of `other` behind the lines of this block.
    void Append(CRecordLines&& other);
    void Clear();
    // Makes room for lines, cells and text units ahead of filling a block.
    void Reserve(size_t lines, size_t cells, size_t textUnits);
    size_t CellTotal() const { return m_cellEnds.size(); }
    size_t TextUnits() const { return m_text.size(); }
    // Bytes held, for memory accounting.
    size_t MemoryBytes() const;

private:
    std::u16string m_text;               // texts of all cells, back to back
    std::vector<uint32_t> m_cellEnds;    // per cell: end of its text in m_text
    std::vector<uint32_t> m_lineStarts;  // per line: index of its first cell in m_cellEnds
    std::vector<uint64_t> m_textBase;    // per line: offset of the line's text (m_text can exceed 4 GiB of units)
};
