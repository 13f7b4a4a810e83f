#pragma once
// The record list's model: the column headings and the lines of the grid, kept as blocks of
// CRecordRows (mostly the places of the rows, eight bytes a line). The view asks only for the
// cells it shows; the texts of those lines are made from their rows then and kept in a small
// cache, so a table of millions of lines costs little more than its line count.
//
// The view sees a window of at most WindowLimit() lines, starting at line WindowFirst(): an item
// view keeps bookkeeping per row and walks all of it on many changes, which at tens of millions
// of rows stalls the user-interface thread. Row r of the model is line WindowFirst() + r; the
// grid's own scroll bar spans every line and moves the window.
//
// The lines are shown in stored order, or in an order set from outside (a sort, a filter):
// then shown line i is stored line Order()[i], four bytes a line. Lines, windows and cells
// below count shown lines unless they say "stored".

#include <QAbstractTableModel>
#include <QString>
#include <string_view>
#include <unordered_map>
#include <cstdint>
#include <vector>

#include "catalog/RecordRows.h"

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
    // The lines shown: every stored line, or those of the order set.
    size_t LineCount() const { return m_bOrdered ? m_order.size() : m_nLineCount; }
    // Every line held, whatever the order shows.
    size_t StoredLineCount() const { return m_nLineCount; }
    // The stored line behind shown line `line`.
    size_t StoredLine(size_t line) const { return m_bOrdered ? m_order[line] : line; }
    // Shows the stored lines listed in `order` (each below StoredLineCount()), in that order;
    // the window starts again at line 0.
    void SetLineOrder(std::vector<uint32_t> order);
    // Shows every stored line in stored order again.
    void ClearLineOrder();
    bool HasLineOrder() const { return m_bOrdered; }
    // The type code of each column's values (0 when not known: texts); numbers align right.
    void SetColumnTypes(std::vector<uint8_t> types);
    uint8_t ColumnType(int column) const;
    // The block that holds stored line `line`, and the line's place inside it; null past the
    // end. For readers on other threads, while no line is added or deleted.
    std::pair<const CRecordRows*, size_t> StoredBlock(size_t line) const { return Locate(line); }
    size_t WindowFirst() const { return m_nWindowFirst; }
    size_t WindowLimit() const { return m_nWindowLimit; }
    // Sets the most lines the view sees at once (at least 1); the window starts again at line 0.
    void SetWindowLimit(size_t lines);
    // Lets the window start at `first` (clamped so that the window stays full). Indexes that the
    // view holds (current, pressed) follow their lines; those whose line leaves the window become
    // invalid. False when the window stays where it is.
    bool MoveWindow(size_t first);
    // The text of a cell of a line of the table (not a row of the window); the view lasts until
    // the next call.
    std::u16string_view Cell(size_t line, int column) const;
    std::u16string_view StoredCell(size_t line, int column) const;
    // Bytes that the lines hold (places, kept texts, formatters and the cache), for memory
    // accounting.
    size_t MemoryBytes() const;

signals:
    // The number of lines changed (lines appended or all deleted), inside the window or not.
    void LineCountChanged();

private:
    // Block holding `line`, and the line's index inside it.
    std::pair<const CRecordRows*, size_t> Locate(size_t line) const;
    // The texts of `line`, from the cache or made now.
    const CRecordLines& LineTexts(size_t line) const;

    std::vector<QString> m_headings;
    std::vector<CRecordRows> m_blocks;
    std::vector<size_t> m_blockStarts;  // first line of each block
    size_t m_nLineCount = 0;
    size_t m_nWindowFirst = 0;
    size_t m_nWindowLimit = size_t{1} << 18;
    std::vector<uint32_t> m_order;  // shown line -> stored line, while m_bOrdered
    bool m_bOrdered = false;
    std::vector<uint8_t> m_columnTypes;

    // The texts of the lines shown last: a ring of single-line entries, oldest replaced first.
    struct CachedLine {
        size_t line = SIZE_MAX;
        CRecordLines texts;
    };
    mutable std::vector<CachedLine> m_cache;
    mutable std::unordered_map<size_t, size_t> m_cacheIndex;  // line -> entry of m_cache
    mutable size_t m_nNextCacheEntry = 0;
};
