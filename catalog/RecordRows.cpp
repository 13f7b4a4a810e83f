/*
 * Stores grid lines as one 64-bit entry each: with kKeptBit set the low bits index a line of texts
 * held in m_kept; otherwise the entry packs a data page, slot and status that a shared formatter
 * turns back into texts. AppendLineTexts resolves either kind into a CRecordLines line. m_nPlaced
 * counts packed entries, which decides whether blocks with different formatters may be joined and
 * which formatter a joined block keeps.
 */
#include "catalog/RecordRows.h"

#include "catalog/RecordFormatter.h"

std::u16string_view RowStatusText(RowStatus status)
{
    switch (status) {
    case RowStatus::Deleted:
        return u"Deleted Record";
    case RowStatus::Orphaned:
        return u"Orphaned Record";
    case RowStatus::Live:
        break;
    }
    return u"";
}

CRecordRows::CRecordRows(CRecordLines&& lines) : m_kept(std::move(lines))
{
    // Leaves the moved-from argument empty and usable.
    lines.Clear();
    m_lines.reserve(m_kept.LineCount());
    for (size_t i = 0; i < m_kept.LineCount(); ++i)
        m_lines.push_back(kKeptBit | i);
}

void CRecordRows::AppendPlace(int32_t page, int slot, RowStatus status)
{
    // Page 5, slot 3, Deleted gives 5 << 32 | 3 << 8 | 1; the slot keeps only its low 24 bits.
    const uint64_t place = static_cast<uint64_t>(static_cast<uint32_t>(page)) << 32 |
                           static_cast<uint64_t>(static_cast<uint32_t>(slot) & 0xFFFFFF) << 8 |
                           static_cast<uint8_t>(status);
    // Clearing bit 63 keeps the entry read as a placed line.
    m_lines.push_back(place & ~kKeptBit);
    ++m_nPlaced;
}

void CRecordRows::AppendTexts(const CRecordLines& texts, size_t line)
{
    // The kept index is taken before BeginLine adds the line, so it names the new line.
    m_lines.push_back(kKeptBit | m_kept.LineCount());
    m_kept.BeginLine();
    for (int c = 0; c < texts.CellCount(line); ++c)
        m_kept.AppendCell(texts.Cell(line, c));
}

bool CRecordRows::IsPlaced(size_t line) const
{
    return line < m_lines.size() && (m_lines[line] & kKeptBit) == 0;
}

bool CRecordRows::PlaceOf(size_t line, int32_t& page, int& slot, RowStatus& status) const
{
    if (!IsPlaced(line))
        return false;
    const uint64_t entry = m_lines[line];
    page = static_cast<int32_t>(entry >> 32);
    slot = static_cast<int>((entry >> 8) & 0xFFFFFF);
    status = static_cast<RowStatus>(entry & 0xFF);
    return true;
}

void CRecordRows::AppendLineTexts(size_t line, CRecordLines& out) const
{
    AppendLineTexts(line, out, nullptr);
}

void CRecordRows::AppendLineTexts(size_t line, CRecordLines& out, CRecordFormatter* formatter) const
{
    if (formatter == nullptr)
        formatter = m_pFormatter.get();
    // An unknown line still yields one empty line, so out gains exactly one line per call.
    if (line >= m_lines.size()) {
        out.BeginLine();
        return;
    }
    const uint64_t entry = m_lines[line];
    if ((entry & kKeptBit) != 0) {
        const size_t kept = static_cast<size_t>(entry & ~kKeptBit);
        out.BeginLine();
        for (int c = 0; c < m_kept.CellCount(kept); ++c)
            out.AppendCell(m_kept.Cell(kept, c));
        return;
    }
    // A placed line without any formatter cannot be remade and becomes an empty line.
    if (formatter == nullptr) {
        out.BeginLine();
        return;
    }
    int32_t page = 0;
    int slot = 0;
    RowStatus status = RowStatus::Live;
    // The kept bit was found clear and the line is in range, so PlaceOf succeeds here.
    PlaceOf(line, page, slot, status);
    formatter->AppendLine(page, slot, status, out);
}

CRecordLines CRecordRows::ToLines() const
{
    CRecordLines lines;
    for (size_t i = 0; i < m_lines.size(); ++i)
        AppendLineTexts(i, lines);
    return lines;
}

bool CRecordRows::CanAppend(const CRecordRows& other) const
{
    return m_nPlaced == 0 || other.m_nPlaced == 0 || m_pFormatter == other.m_pFormatter;
}

void CRecordRows::Append(CRecordRows&& other)
{
    if (m_lines.empty()) {
        *this = std::move(other);
        other.Clear();
        return;
    }
    // A block with no placed lines takes the formatter of the one whose placed lines it now holds.
    if (m_nPlaced == 0 && other.m_nPlaced > 0)
        m_pFormatter = other.m_pFormatter;
    const uint64_t keptShift = m_kept.LineCount();
    m_lines.reserve(m_lines.size() + other.m_lines.size());
    for (const uint64_t entry : other.m_lines)
        m_lines.push_back((entry & kKeptBit) != 0 ? entry + keptShift : entry);
    m_kept.Append(std::move(other.m_kept));
    m_nPlaced += other.m_nPlaced;
    other.Clear();
}

void CRecordRows::Clear()
{
    m_lines.clear();
    m_kept.Clear();
    m_pFormatter.reset();
    m_nPlaced = 0;
}

size_t CRecordRows::MemoryBytes() const
{
    // The shared formatter is not counted.
    return m_lines.capacity() * sizeof(uint64_t) + m_kept.MemoryBytes();
}
