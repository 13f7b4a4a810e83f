#include "RecordModel.h"

#include <algorithm>
#include <climits>

namespace {
// Small batches are merged into the last block so that the block index stays short.
constexpr size_t kMergeBelow = 8192;
}

CRecordModel::CRecordModel(QObject* parent) : QAbstractTableModel(parent) {}

int CRecordModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return static_cast<int>(std::min<size_t>(m_nLineCount, INT_MAX));
}

int CRecordModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_headings.size());
}

std::pair<const CRecordLines*, size_t> CRecordModel::Locate(size_t line) const
{
    if (line >= m_nLineCount)
        return {nullptr, 0};
    const auto it = std::upper_bound(m_blockStarts.begin(), m_blockStarts.end(), line);
    const size_t block = static_cast<size_t>(it - m_blockStarts.begin()) - 1;
    return {&m_blocks[block], line - m_blockStarts[block]};
}

std::u16string_view CRecordModel::Cell(size_t line, int column) const
{
    const auto [block, inner] = Locate(line);
    if (block == nullptr)
        return {};
    return block->Cell(inner, column);
}

QVariant CRecordModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    const std::u16string_view text = Cell(static_cast<size_t>(index.row()), index.column());
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

QVariant CRecordModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal) {
        if (section >= 0 && static_cast<size_t>(section) < m_headings.size())
            return m_headings[static_cast<size_t>(section)];
        return {};
    }
    return section + 1;
}

int CRecordModel::InsertColumn(int index, const QString& heading)
{
    index = std::clamp(index, 0, static_cast<int>(m_headings.size()));
    beginInsertColumns({}, index, index);
    m_headings.insert(m_headings.begin() + index, heading);
    endInsertColumns();
    return index;
}

void CRecordModel::DeleteColumn(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_headings.size())
        return;
    beginRemoveColumns({}, index, index);
    m_headings.erase(m_headings.begin() + index);
    endRemoveColumns();
}

void CRecordModel::AppendLines(CRecordLines&& lines)
{
    const size_t count = lines.LineCount();
    if (count == 0)
        return;
    const size_t first = m_nLineCount;
    if (first >= INT_MAX)
        return;  // the view counts lines in an int
    beginInsertRows({}, static_cast<int>(first),
                    static_cast<int>(std::min<size_t>(first + count, INT_MAX) - 1));
    if (!m_blocks.empty() && m_blocks.back().LineCount() < kMergeBelow) {
        m_blocks.back().Append(std::move(lines));
    } else {
        m_blockStarts.push_back(first);
        m_blocks.push_back(std::move(lines));
    }
    m_nLineCount = first + count;
    endInsertRows();
}

void CRecordModel::DeleteAllLines()
{
    beginResetModel();
    m_blocks.clear();
    m_blockStarts.clear();
    m_nLineCount = 0;
    endResetModel();
}

size_t CRecordModel::MemoryBytes() const
{
    size_t bytes = m_blocks.capacity() * sizeof(CRecordLines) + m_blockStarts.capacity() * sizeof(size_t);
    for (const CRecordLines& block : m_blocks)
        bytes += block.MemoryBytes();
    return bytes;
}
