/*
 * Stores the grid's lines in blocks of CRecordRows, found through the first line of each block,
 * and shows a window of at most m_nWindowLimit lines, from m_nWindowFirst on, as the model's rows.
 * An optional order maps shown lines to stored lines through StoredLine. The formatted texts of a
 * line are kept in a ring of 512 cached entries, found through a map from stored line to entry.
 * AppendRows adds lines and merges small batches into the last block. MoveWindow shifts the window
 * while keeping persistent indexes on their lines, and every reset puts the window back at the
 * top.
 */
#include "app/RecordModel.h"

#include <algorithm>
#include <climits>
#include <unordered_set>

#include "catalog/RecordFormatter.h"
#include "reader/ReaderTypes.h"

namespace {
// Small batches are merged into the last block so that the block index stays short.
constexpr size_t kMergeBelow = 8192;
// Lines whose texts are cached: a few screens of the grid.
constexpr size_t kCachedLines = 512;
}  // namespace

CRecordModel::CRecordModel(QObject* parent) : QAbstractTableModel(parent) {}

int CRecordModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // The rows are the lines from the window's first to the end, capped by the limit: with 1000
    // lines, first 900 and limit 200, there are 100 rows.
    return static_cast<int>(std::min(LineCount() - std::min(LineCount(), m_nWindowFirst), m_nWindowLimit));
}

int CRecordModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_headings.size());
}

std::pair<const CRecordRows*, size_t> CRecordModel::Locate(size_t line) const
{
    if (line >= m_nLineCount)
        return {nullptr, 0};
    const auto it = std::upper_bound(m_blockStarts.begin(), m_blockStarts.end(), line);
    const size_t block = static_cast<size_t>(it - m_blockStarts.begin()) - 1;
    return {&m_blocks[block], line - m_blockStarts[block]};
}

const CRecordLines& CRecordModel::LineTexts(size_t line) const
{
    // The returned reference stays valid only until a later miss reuses that entry.
    if (const auto hit = m_cacheIndex.find(line); hit != m_cacheIndex.end())
        return m_cache[hit->second].texts;
    // Until the cache is full, each miss adds an entry. After that m_nNextCacheEntry walks the
    // entries as a ring, replacing them in the order they were filled; hits do not renew an entry.
    if (m_cache.size() < kCachedLines) {
        m_cache.reserve(kCachedLines);  // entries stay where they are
        m_cache.emplace_back();
        m_nNextCacheEntry = m_cache.size() - 1;
    }
    CachedLine& entry = m_cache[m_nNextCacheEntry];
    m_nNextCacheEntry = (m_nNextCacheEntry + 1) % kCachedLines;
    // An entry whose line is SIZE_MAX has no key in the index to drop.
    if (entry.line != SIZE_MAX)
        m_cacheIndex.erase(entry.line);
    entry.line = line;
    entry.texts.Clear();
    const auto [block, inner] = Locate(line);
    if (block != nullptr)
        block->AppendLineTexts(inner, entry.texts);
    else
        entry.texts.BeginLine();
    m_cacheIndex[line] = static_cast<size_t>(&entry - m_cache.data());
    return entry.texts;
}

std::u16string_view CRecordModel::Cell(size_t line, int column) const
{
    if (line >= LineCount())
        return {};
    // Cell maps a shown line through the order, while StoredCell reads a stored line directly.
    return LineTexts(StoredLine(line)).Cell(0, column);
}

std::u16string_view CRecordModel::StoredCell(size_t line, int column) const
{
    if (line >= m_nLineCount)
        return {};
    return LineTexts(line).Cell(0, column);
}

uint8_t CRecordModel::ColumnType(int column) const
{
    return column >= 0 && static_cast<size_t>(column) < m_columnTypes.size() ? m_columnTypes[static_cast<size_t>(column)] : 0;
}

void CRecordModel::SetColumnTypes(std::vector<uint8_t> types)
{
    m_columnTypes = std::move(types);
    // Only the alignment depends on the types, so only that role is reported as changed.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::TextAlignmentRole});
}

void CRecordModel::SetLineOrder(std::vector<uint32_t> order)
{
    beginResetModel();
    m_order = std::move(order);
    // Entries past the stored lines are dropped, so the order can hold fewer lines than are
    // stored.
    m_order.erase(std::remove_if(m_order.begin(), m_order.end(), [this](uint32_t line) { return line >= m_nLineCount; }),
                  m_order.end());
    m_bOrdered = true;
    // The rows now stand for other lines, so the window goes back to the top.
    m_nWindowFirst = 0;
    endResetModel();
    emit LineCountChanged();
}

void CRecordModel::ClearLineOrder()
{
    // Without an order, a reset would only lose the view's state.
    if (!m_bOrdered)
        return;
    beginResetModel();
    m_order.clear();
    m_order.shrink_to_fit();
    m_bOrdered = false;
    m_nWindowFirst = 0;
    endResetModel();
    emit LineCountChanged();
}

QVariant CRecordModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::TextAlignmentRole && index.isValid()) {
        if (IsNumberType(ColumnType(index.column())))
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return {};
    }
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    // The view's row plus the window's first line gives the shown line.
    const std::u16string_view text = Cell(m_nWindowFirst + static_cast<size_t>(index.row()), index.column());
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
    // The vertical header numbers lines within the whole table: with the window's first line at
    // 900, section 0 shows 901.
    return static_cast<qlonglong>(m_nWindowFirst) + section + 1;
}

int CRecordModel::InsertColumn(int index, const QString& heading)
{
    // An index out of range inserts at the nearest end, and the index actually used is returned.
    // The column types are left as they are.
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
    AppendRows(CRecordRows(std::move(lines)));
}

void CRecordModel::AppendRows(CRecordRows&& rows)
{
    const size_t count = rows.LineCount();
    if (count == 0)
        return;
    const size_t first = m_nLineCount;
    if (first >= INT_MAX)
        return;  // the grid's scroll bar counts lines in an int

    // A window that is not full reaches the last line, so new lines enter it until it is full.
    // Lines added under an order follow it, in stored order.
    const size_t shown = static_cast<size_t>(rowCount());
    // With a limit of 200, 150 rows shown and a batch of 100, rows 150 to 199 enter and the other
    // 50 lines stay outside the window.
    const size_t entering = std::min(count, m_nWindowLimit - shown);
    if (entering > 0)
        beginInsertRows({}, static_cast<int>(shown), static_cast<int>(shown + entering - 1));
    // A batch joins the last block only while that block has fewer than kMergeBelow lines and
    // CanAppend accepts it. Otherwise it starts a block of its own at `first`.
    if (!m_blocks.empty() && m_blocks.back().LineCount() < kMergeBelow && m_blocks.back().CanAppend(rows)) {
        m_blocks.back().Append(std::move(rows));
    } else {
        m_blockStarts.push_back(first);
        m_blocks.push_back(std::move(rows));
    }
    // The moved-from rows are left empty for the caller.
    rows.Clear();
    m_nLineCount = first + count;
    if (m_bOrdered)
        for (size_t line = first; line < m_nLineCount; ++line)
            m_order.push_back(static_cast<uint32_t>(line));
    if (entering > 0)
        endInsertRows();
    emit LineCountChanged();
}

void CRecordModel::SetWindowLimit(size_t lines)
{
    beginResetModel();
    // The limit is at least 1 and fits the int that rowCount returns.
    m_nWindowLimit = std::clamp<size_t>(lines, 1, INT_MAX);
    m_nWindowFirst = 0;
    endResetModel();
}

bool CRecordModel::MoveWindow(size_t first)
{
    const size_t rows = static_cast<size_t>(rowCount());
    // The window is kept full where the lines allow it: with 1000 lines and a limit of 200, first
    // is at most 800.
    first = std::min(first, LineCount() - std::min(LineCount(), m_nWindowLimit));
    if (first == m_nWindowFirst)
        return false;
    // The window keeps its size, so the view's rows stay; only the lines behind them change.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& index : from) {
        const size_t line = m_nWindowFirst + static_cast<size_t>(index.row());
        to.push_back(line >= first && line - first < rows ? createIndex(static_cast<int>(line - first), index.column())
                                                          : QModelIndex());
    }
    changePersistentIndexList(from, to);
    m_nWindowFirst = first;
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    return true;
}

void CRecordModel::DeleteAllLines()
{
    beginResetModel();
    m_blocks.clear();
    m_blocks.shrink_to_fit();
    m_blockStarts.clear();
    m_nLineCount = 0;
    m_nWindowFirst = 0;
    m_order.clear();
    m_order.shrink_to_fit();
    m_bOrdered = false;
    // Cached texts belong to the blocks being dropped, so the cache is emptied with them.
    m_cache.clear();
    m_cacheIndex.clear();
    m_nNextCacheEntry = 0;
    endResetModel();
    emit LineCountChanged();
}

size_t CRecordModel::MemoryBytes() const
{
    // The size is an estimate from capacities. A formatter that several blocks share is counted
    // once through the set.
    size_t bytes = m_blocks.capacity() * sizeof(CRecordRows) + m_blockStarts.capacity() * sizeof(size_t) +
                   m_order.capacity() * sizeof(uint32_t);
    std::unordered_set<const CRecordFormatter*> formatters;
    for (const CRecordRows& block : m_blocks) {
        bytes += block.MemoryBytes();
        if (block.Formatter() && formatters.insert(block.Formatter().get()).second)
            bytes += block.Formatter()->MemoryBytes();
    }
    for (const CachedLine& entry : m_cache)
        bytes += sizeof(CachedLine) + entry.texts.MemoryBytes();
    // Each map node is estimated as its key and value plus two pointers, and the bucket array is
    // added on top.
    bytes += m_cacheIndex.size() * (sizeof(size_t) * 2 + 2 * sizeof(void*)) + m_cacheIndex.bucket_count() * sizeof(void*);
    return bytes;
}
