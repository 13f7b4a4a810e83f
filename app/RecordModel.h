#pragma once
// The record list's model: the column headings and the lines of the grid, kept as blocks of
// CRecordLines. The view asks only for the cells it shows, so a table of a million lines costs
// its texts and no object per cell.

#include <QAbstractTableModel>
#include <QString>
#include <vector>

#include "RecordLines.h"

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
    void DeleteAllLines();
    size_t LineCount() const { return m_nLineCount; }
    std::u16string_view Cell(size_t line, int column) const;
    // Bytes that the lines hold, for memory accounting.
    size_t MemoryBytes() const;

private:
    // Block holding `line`, and the line's index inside it.
    std::pair<const CRecordLines*, size_t> Locate(size_t line) const;

    std::vector<QString> m_headings;
    std::vector<CRecordLines> m_blocks;
    std::vector<size_t> m_blockStarts;  // first line of each block
    size_t m_nLineCount = 0;
};
