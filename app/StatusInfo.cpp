/*
 * Keeps four status-bar labels in step with the record grid by polling. The object is parented to
 * the bar and creates its labels there. Its timer calls Refresh, which rebuilds the record,
 * selection and filter texts from the grid's model and selection, and sets each one only when it
 * changed. SetFilePath updates the file label directly.
 */
#include "app/StatusInfo.h"

#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLocale>
#include <QStatusBar>
#include <QTimer>

#include "app/RecordGrid.h"
#include "app/RecordModel.h"

CStatusInfo::CStatusInfo(QStatusBar* bar, CRecordGrid* grid)
    : QObject(bar),
      m_pGrid(grid),
      m_pFile(new QLabel(bar)),
      m_pRecord(new QLabel(bar)),
      m_pSelection(new QLabel(bar)),
      m_pFilter(new QLabel(bar))
{
    m_pFile->setObjectName(QStringLiteral("statusFile"));
    m_pRecord->setObjectName(QStringLiteral("statusRecord"));
    m_pSelection->setObjectName(QStringLiteral("statusSelection"));
    m_pFilter->setObjectName(QStringLiteral("statusFilter"));
    // Permanent widgets are appended from left to right, so the filter count ends up leftmost and
    // the file name rightmost.
    for (QLabel* label : {m_pFilter, m_pSelection, m_pRecord, m_pFile})
        bar->addPermanentWidget(label);
    // The labels follow the grid a few times a second, not at every selection step, so that a
    // selection over many lines costs nothing per step.
    auto* timer = new QTimer(this);
    timer->setInterval(200);
    connect(timer, &QTimer::timeout, this, &CStatusInfo::Refresh);
    timer->start();
}

QString CStatusInfo::Count(unsigned long long n)
{
    // A fixed US English locale gives the same grouping on every system; for example, 1234567
    // becomes "1,234,567".
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(n);
}

void CStatusInfo::SetFilePath(const QString& path)
{
    // Only the file name is shown; the full path goes to the tooltip.
    m_pFile->setText(path.isEmpty() ? QString() : QFileInfo(path).fileName());
    m_pFile->setToolTip(path);
}

void CStatusInfo::Refresh()
{
    const CRecordModel* model = m_pGrid->RecordModel();
    QString record;
    // While a loading test is set and reports true, the label shows how many lines have been read
    // so far instead of a position.
    if (m_loading && m_loading()) {
        record = QStringLiteral("%1 lines read").arg(Count(model->StoredLineCount()));
    } else if (model->LineCount() > 0) {
        const QModelIndex current = m_pGrid->currentIndex();
        // The model shows a window of lines, so the one-based record number adds the window's
        // first line; for example, WindowFirst 1000 and row 4 give Record 1005.
        const size_t line = current.isValid() ? model->WindowFirst() + static_cast<size_t>(current.row()) + 1 : 0;
        record = line > 0 ? QStringLiteral("Record %1 of %2").arg(Count(line), Count(model->LineCount()))
                          : QStringLiteral("%1 records").arg(Count(model->LineCount()));
    }
    if (m_pRecord->text() != record)
        m_pRecord->setText(record);

    QString selected;
    if (const QItemSelectionModel* selection = m_pGrid->selectionModel(); selection != nullptr && selection->hasSelection()) {
        const int columns = model->columnCount();
        unsigned long long lines = 0;
        unsigned long long cells = 0;
        bool wholeLines = true;
        // A whole-table selection takes its line count from the model without walking ranges, and
        // it stays in whole lines. Otherwise a single range that misses the first or last column
        // switches the text to cells.
        if (m_pGrid->WholeTableSelected()) {
            lines = model->LineCount();
        } else {
            for (const QItemSelectionRange& range : selection->selection()) {
                lines += static_cast<unsigned long long>(range.height());
                cells += static_cast<unsigned long long>(range.height()) * static_cast<unsigned long long>(range.width());
                wholeLines = wholeLines && range.left() == 0 && range.right() == columns - 1;
            }
        }
        selected = wholeLines ? QStringLiteral("%1 selected").arg(lines == 1 ? QStringLiteral("1 line") : Count(lines) + QStringLiteral(" lines"))
                              : QStringLiteral("%1 selected").arg(cells == 1 ? QStringLiteral("1 cell") : Count(cells) + QStringLiteral(" cells"));
    }
    if (m_pSelection->text() != selected)
        m_pSelection->setText(selected);

    // Shown only when the model has a line order whose count differs from the stored count, for
    // example "120 of 5,000 records".
    const QString filtered = model->HasLineOrder() && model->LineCount() != model->StoredLineCount()
                                 ? QStringLiteral("%1 of %2 records").arg(Count(model->LineCount()), Count(model->StoredLineCount()))
                                 : QString();
    if (m_pFilter->text() != filtered)
        m_pFilter->setText(filtered);
}
