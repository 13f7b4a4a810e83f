/*
 * Holds a block of grid lines as one UTF-16 buffer of all cell texts plus three offset arrays: per
 * cell the end of its text relative to its line's start, and per line the index of its first cell
 * and the offset of its text. Lines are built in order: BeginLine, then AppendCell per column;
 * Cell reads a text back from these offsets. Because cell ends are relative to their line, Append
 * can join blocks by shifting only the per-line arrays.
 */
#include "catalog/RecordLines.h"

void CRecordLines::BeginLine()
{
    m_lineStarts.push_back(static_cast<uint32_t>(m_cellEnds.size()));
    m_textBase.push_back(m_text.size());
}

void CRecordLines::AppendCell(std::u16string_view text)
{
    if (m_lineStarts.empty())
        BeginLine();
    m_text.append(text);
    // The end is stored relative to the line's text base, so it fits in 32 bits even when the
    // whole buffer does not.
    m_cellEnds.push_back(static_cast<uint32_t>(m_text.size() - m_textBase.back()));
}

void CRecordLines::RemoveLastLine()
{
    if (m_lineStarts.empty())
        return;
    // Cells and text are cut back to where the last line began, which drops its cells and texts
    // together.
    m_cellEnds.resize(m_lineStarts.back());
    m_text.resize(m_textBase.back());
    m_lineStarts.pop_back();
    m_textBase.pop_back();
}

int CRecordLines::CellCount(size_t line) const
{
    if (line >= m_lineStarts.size())
        return 0;
    // The last line has no next start, so its cells run to the end of m_cellEnds.
    const size_t end = line + 1 < m_lineStarts.size() ? m_lineStarts[line + 1] : m_cellEnds.size();
    return static_cast<int>(end - m_lineStarts[line]);
}

std::u16string_view CRecordLines::Cell(size_t line, int column) const
{
    if (column < 0 || column >= CellCount(line))
        return {};
    const size_t cell = m_lineStarts[line] + static_cast<size_t>(column);
    const uint64_t base = m_textBase[line];
    // For a line with base 10 and cells "ab","c" (ends 2, 3), column 1 spans 12 to 13.
    const uint64_t begin = base + (column == 0 ? 0 : m_cellEnds[cell - 1]);
    const uint64_t end = base + m_cellEnds[cell];
    return std::u16string_view(m_text).substr(begin, end - begin);
}

void CRecordLines::Append(CRecordLines&& other)
{
    // An empty block takes the other's buffers whole instead of copying them.
    if (m_lineStarts.empty()) {
        *this = std::move(other);
        other.Clear();
        return;
    }
    const uint32_t cellShift = static_cast<uint32_t>(m_cellEnds.size());
    const uint64_t textShift = m_text.size();
    m_text.append(other.m_text);
    // Cell ends are line-relative, so they are copied unshifted; only line starts and text bases
    // move.
    m_cellEnds.insert(m_cellEnds.end(), other.m_cellEnds.begin(), other.m_cellEnds.end());
    for (size_t i = 0; i < other.m_lineStarts.size(); ++i) {
        m_lineStarts.push_back(other.m_lineStarts[i] + cellShift);
        m_textBase.push_back(other.m_textBase[i] + textShift);
    }
    other.Clear();
}

void CRecordLines::Reserve(size_t lines, size_t cells, size_t textUnits)
{
    m_lineStarts.reserve(lines);
    m_textBase.reserve(lines);
    m_cellEnds.reserve(cells);
    m_text.reserve(textUnits);
}

void CRecordLines::Clear()
{
    m_text.clear();
    m_cellEnds.clear();
    m_lineStarts.clear();
    m_textBase.clear();
}

size_t CRecordLines::MemoryBytes() const
{
    // Counts capacities, not sizes, so reserved room is included.
    return m_text.capacity() * sizeof(char16_t) + m_cellEnds.capacity() * sizeof(uint32_t) +
           m_lineStarts.capacity() * sizeof(uint32_t) + m_textBase.capacity() * sizeof(uint64_t);
}
