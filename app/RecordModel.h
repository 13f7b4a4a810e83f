#pragma once
// The record list's model: the column headings and the lines of the grid, kept as blocks of
// CRecordRows (mostly the places of the rows, eight bytes a line). The view asks only for the
// cells it shows; the texts of those lines are made from their rows then and kept in a small
// cache, so a table of millions of lines costs little more than its line count.

#include <QAbstractTableModel>
#include <QString>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "RecordRows.h"

class CRecordModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CRecordModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Inserts a column at `index` (clamped to the column count).
    int InsertColumn(int index, const QString& heading);
    // Deletes a column; nothing when there is none at `index`.
    void DeleteColumn(int index);
    void AppendLines(CRecordLines&& lines);
    void AppendRows(CRecordRows&& rows);
    // Deletes every line, and with them the hold on the file that their rows are read from.
    void DeleteAllLines();
    size_t LineCount() const { return m_nLineCount; }
    // The text of a cell; the view lasts until the next call.
    std::u16string_view Cell(size_t line, int column) const;
    // Bytes that the lines hold (places, kept texts, formatters and the cache), for memory
    // accounting.
    size_t MemoryBytes() const;

private:
    // Block holding `line`, and the line's index inside it.
    std::pair<const CRecordRows*, size_t> Locate(size_t line) const;
    // The texts of `line`, from the cache or made now.
    const CRecordLines& LineTexts(size_t line) const;

    std::vector<QString> m_headings;
    std::vector<CRecordRows> m_blocks;
    std::vector<size_t> m_blockStarts;  // first line of each block
    size_t m_nLineCount = 0;

    // The texts of the lines shown last: a ring of single-line entries, oldest replaced first.
    struct CachedLine {
        size_t line = SIZE_MAX;
        CRecordLines texts;
    };
    mutable std::vector<CachedLine> m_cache;
    mutable std::unordered_map<size_t, size_t> m_cacheIndex;  // line -> entry of m_cache
    mutable size_t m_nNextCacheEntry = 0;
};
