/*
 * Lays out the filter and find controls and forwards them to the grid browser: the filter text and
 * column go to SetFilter, and the find text goes to FindNext. A single-shot timer delays the
 * filter until typing pauses. The same timer retries while the browser refuses because other work
 * runs. The column list is rebuilt from the model's headings whenever columns or headings change,
 * and the filter field is emptied when the model's stored lines drop to zero.
 */
#include "app/GridBar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>

#include "app/GridBrowser.h"
#include "app/RecordModel.h"

namespace {
// While work runs the filter waits; it tries again after this many milliseconds.
constexpr int kBusyRetry = 200;
}  // namespace

CGridBar::CGridBar(CGridBrowser* browser, CRecordModel* model, QWidget* parent)
    : QWidget(parent), m_pBrowser(browser), m_pModel(model)
{
    setObjectName(QStringLiteral("gridBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);

    auto* filterLabel = new QLabel(QStringLiteral("Filter:"), this);
    m_pFilter = new QLineEdit(this);
    m_pFilter->setObjectName(QStringLiteral("filterEdit"));
    m_pFilter->setPlaceholderText(QStringLiteral("Text in a cell (Ctrl+L)"));
    m_pFilter->setClearButtonEnabled(true);
    filterLabel->setBuddy(m_pFilter);
    m_pFilterColumn = new QComboBox(this);
    m_pFilterColumn->setObjectName(QStringLiteral("filterColumnList"));
    m_pFilterColumn->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* findLabel = new QLabel(QStringLiteral("Find:"), this);
    m_pFind = new QLineEdit(this);
    m_pFind->setObjectName(QStringLiteral("findEdit"));
    m_pFind->setPlaceholderText(QStringLiteral("Text in a cell (Ctrl+F, F3)"));
    findLabel->setBuddy(m_pFind);
    m_pNext = new QToolButton(this);
    m_pNext->setText(QStringLiteral("Next"));
    m_pNext->setToolTip(QStringLiteral("Find Next (F3)"));
    m_pPrevious = new QToolButton(this);
    m_pPrevious->setText(QStringLiteral("Previous"));
    m_pPrevious->setToolTip(QStringLiteral("Find Previous (Shift+F3)"));

    layout->addWidget(filterLabel);
    layout->addWidget(m_pFilter, 2);
    layout->addWidget(m_pFilterColumn);
    layout->addSpacing(12);
    layout->addWidget(findLabel);
    layout->addWidget(m_pFind, 1);
    layout->addWidget(m_pNext);
    layout->addWidget(m_pPrevious);

    m_pFilterTimer = new QTimer(this);
    m_pFilterTimer->setSingleShot(true);
    m_pFilterTimer->setInterval(kFilterDelay);
    connect(m_pFilterTimer, &QTimer::timeout, this, &CGridBar::ApplyFilter);
    // Each keystroke restarts the single-shot timer, so the filter runs kFilterDelay ms after the
    // last one; Return applies it at once.
    connect(m_pFilter, &QLineEdit::textChanged, m_pFilterTimer, qOverload<>(&QTimer::start));
    connect(m_pFilter, &QLineEdit::returnPressed, this, &CGridBar::ApplyFilter);
    // A new column only matters when there is text to filter by.
    connect(m_pFilterColumn, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_pFilter->text().isEmpty())
            m_pFilterTimer->start();
    });
    connect(m_pFind, &QLineEdit::returnPressed, this, [this] { FindNext(false); });
    connect(m_pNext, &QToolButton::clicked, this, [this] { FindNext(false); });
    connect(m_pPrevious, &QToolButton::clicked, this, [this] { FindNext(true); });

    connect(model, &QAbstractItemModel::columnsInserted, this, &CGridBar::RefillColumns);
    connect(model, &QAbstractItemModel::columnsRemoved, this, &CGridBar::RefillColumns);
    connect(model, &QAbstractItemModel::headerDataChanged, this, &CGridBar::RefillColumns);
    // A new table starts unfiltered.
    connect(model, &CRecordModel::LineCountChanged, this, [this] {
        // Signals are blocked so that clearing the field does not start the timer, and a pending
        // timer is stopped, so an old filter is never applied to the new table.
        if (m_pModel->StoredLineCount() == 0 && !m_pFilter->text().isEmpty()) {
            const QSignalBlocker blocker(m_pFilter);
            m_pFilter->clear();
            m_pFilterTimer->stop();
        }
    });
    RefillColumns();
}

void CGridBar::RefillColumns()
{
    // The chosen heading is kept by its name; index 0 is All Columns and keeps nothing.
    const QString chosen = m_pFilterColumn->currentIndex() > 0 ? m_pFilterColumn->currentText() : QString();
    // Blocking keeps the rebuild from restarting the filter through currentIndexChanged.
    const QSignalBlocker blocker(m_pFilterColumn);
    m_pFilterColumn->clear();
    m_pFilterColumn->addItem(QStringLiteral("All Columns"));
    for (int c = 0; c < m_pModel->columnCount(); ++c)
        m_pFilterColumn->addItem(m_pModel->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    // A heading that is no longer present gives -1 and falls back to All Columns. If headings
    // repeat, the first match is taken.
    const int again = chosen.isEmpty() ? 0 : m_pFilterColumn->findText(chosen);
    m_pFilterColumn->setCurrentIndex(std::max(0, again));
}

void CGridBar::FocusFilter()
{
    m_pFilter->setFocus(Qt::ShortcutFocusReason);
    m_pFilter->selectAll();
}

void CGridBar::FocusFind()
{
    m_pFind->setFocus(Qt::ShortcutFocusReason);
    m_pFind->selectAll();
}

void CGridBar::FindNext(bool backwards)
{
    // An empty find field only moves focus there.
    if (m_pFind->text().isEmpty()) {
        FocusFind();
        return;
    }
    m_pBrowser->FindNext(m_pFind->text(), backwards);
}

void CGridBar::ApplyFilter()
{
    m_pFilterTimer->stop();
    // List index 0 is All Columns and passes -1; list index 3 passes column 2.
    if (!m_pBrowser->SetFilter(m_pFilter->text(), m_pFilterColumn->currentIndex() - 1)) {
        m_pFilterTimer->start(kBusyRetry);  // a load or another sort is running
        return;
    }
}
