/*
 * Builds the find-in-all-tables window and runs its search as a worker task that hands hits to the
 * dialog through a mutex-guarded Found block. StartSearch creates a fresh Found, raises the core's
 * running flag and starts the walk. The worker appends each hit and the latest progress under the
 * lock, and marks the block ended when it is done. A 100 ms timer calls TakeFoundHits on the
 * window's thread, which swaps out the pending hits and lists them; once the block is ended, it
 * drops the block and resets the buttons. The listed rows and m_hits grow in step, so a row's
 * index is its hit's index.
 */
#include "app/FindAllDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/StatusInfo.h"
#include "catalog/FrameCore.h"

namespace {
// The most hits listed; a search that finds more stops there.
constexpr size_t kMaxHits = 100000;
// A cell's text is listed up to this many characters.
constexpr qsizetype kShownTextLength = 200;
}  // namespace

CFindAllDialog::CFindAllDialog(CFrameCore& core, QWidget* parent) : QDialog(parent), m_core(core)
{
    setObjectName(QStringLiteral("findAllDialog"));
    setWindowTitle(QStringLiteral("Find in All Tables"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_pText = new QLineEdit(this);
    m_pText->setObjectName(QStringLiteral("findAllText"));
    form->addRow(QStringLiteral("Find:"), m_pText);
    m_pColumn = new QLineEdit(this);
    m_pColumn->setObjectName(QStringLiteral("findAllColumn"));
    m_pColumn->setPlaceholderText(QStringLiteral("every column"));
    form->addRow(QStringLiteral("Column name:"), m_pColumn);
    layout->addLayout(form);
    auto* options = new QHBoxLayout;
    m_pMatchCase = new QCheckBox(QStringLiteral("Match case"), this);
    m_pWholeCell = new QCheckBox(QStringLiteral("Whole cell"), this);
    options->addWidget(m_pMatchCase);
    options->addWidget(m_pWholeCell);
    options->addStretch(1);
    m_pFind = new QPushButton(QStringLiteral("Find"), this);
    m_pFind->setDefault(true);
    m_pStop = new QPushButton(QStringLiteral("Stop"), this);
    options->addWidget(m_pFind);
    options->addWidget(m_pStop);
    layout->addLayout(options);
    m_pList = new QTreeWidget(this);
    m_pList->setObjectName(QStringLiteral("findAllHits"));
    m_pList->setRootIsDecorated(false);
    m_pList->setUniformRowHeights(true);
    m_pList->setHeaderLabels({QStringLiteral("Table"), QStringLiteral("Line"), QStringLiteral("Column"), QStringLiteral("Text")});
    layout->addWidget(m_pList, 1);
    m_pState = new QLabel(this);
    m_pState->setTextFormat(Qt::PlainText);
    layout->addWidget(m_pState);
    resize(640, 420);

    // The worker never touches widgets. This timer polls the shared block ten times a second while
    // a search runs; StartSearch starts it and TakeFoundHits stops it once the worker reports the
    // end.
    m_pDrain = new QTimer(this);
    m_pDrain->setInterval(100);
    connect(m_pDrain, &QTimer::timeout, this, &CFindAllDialog::TakeFoundHits);
    connect(m_pFind, &QPushButton::clicked, this, &CFindAllDialog::StartSearch);
    connect(m_pText, &QLineEdit::returnPressed, this, &CFindAllDialog::StartSearch);
    connect(m_pStop, &QPushButton::clicked, this, &CFindAllDialog::StopSearch);
    connect(m_pList, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // Rows and m_hits are filled and cleared together, so a row's index picks its hit. An item
        // that is not at top level gives -1, which as size_t fails the bound check.
        const size_t at = static_cast<size_t>(m_pList->indexOfTopLevelItem(item));
        if (at < m_hits.size())
            emit HitChosen(m_hits[at]);
    });
    UpdateButtons();
}

CFindAllDialog::~CFindAllDialog()
{
    // m_pFound is set only from the start of a search until the drain sees its end. The worker
    // holds its own shared reference, so the block it writes outlives the dialog.
    if (m_pFound)
        m_core.SetRunning(0);  // the worker stops at its next row; the frame waits for it
}

void CFindAllDialog::UpdateButtons()
{
    m_pFind->setEnabled(!m_bSearching);
    m_pStop->setEnabled(m_bSearching);
}

bool CFindAllDialog::StartSearch()
{
    // A search already running, other work on the core or an empty text refuses the start and
    // leaves the previous hits listed.
    if (m_bSearching || m_core.IsBusy() || m_pText->text().isEmpty())
        return false;
    TableSearchOptions options;
    options.text = m_pText->text();
    options.matchCase = m_pMatchCase->isChecked();
    options.wholeCell = m_pWholeCell->isChecked();
    options.columnName = m_pColumn->text().trimmed();
    m_hits.clear();
    m_pList->clear();
    m_bSearching = true;
    // Each search gets a new block, so hits from an earlier worker never mix into this one.
    m_pFound = std::make_shared<Found>();
    UpdateButtons();
    m_pState->setText(QStringLiteral("Searching..."));

    CFrameCore* core = &m_core;
    // Read before the worker starts, because the walk changes the current table; a value of zero
    // or less is not restored afterwards.
    const int32_t shownTable = core->CurrentTablePage();
    auto found = m_pFound;
    // The stop request is cleared before the running flag is raised, so a request left from
    // earlier work is gone before this search begins.
    core->ClearStopRequest();
    core->SetRunning(1);
    core->Ui().ProgressShow(true);
    core->StartWorkerTask([core, shownTable, found, options] {
        size_t count = 0;
        const bool finished = SearchAllTables(
            *core, options,
            [&](const TableSearchHit& hit) {
                std::lock_guard<std::mutex> hold(found->lock);
                found->hits.push_back(hit);
                // Returning false ends the walk. The count reaches kMaxHits on the 100000th hit,
                // which is still stored.
                return ++count < kMaxHits;
            },
            [&](const TableSearchProgress& progress) {
                std::lock_guard<std::mutex> hold(found->lock);
                found->progress = progress;
                // Progress only records where the walk is; this callback never asks for a stop.
                return true;
            });
        // The walk made every table the reader's current one: the grid's comes back.
        if (shownTable > 0)
            core->RestoreCurrentTable(shownTable);
        core->SetRunning(0);
        core->Ui().ProgressShow(false);
        std::lock_guard<std::mutex> hold(found->lock);
        // A walk cut short by the hit limit is not reported as stopped; only an early end with
        // fewer hits than the limit is.
        found->stopped = !finished && count < kMaxHits;
        // ended is set last, under the lock and after every hit was pushed, so the drain that sees
        // it has already taken the final batch.
        found->ended = true;
    });
    m_pDrain->start();
    return true;
}

void CFindAllDialog::StopSearch()
{
    // Only clears the running flag. The dialog stays in its searching state until the drain sees
    // the worker's end.
    if (m_bSearching)
        m_core.SetRunning(0);
}

void CFindAllDialog::TakeFoundHits()
{
    if (!m_pFound)
        return;
    std::vector<TableSearchHit> hits;
    TableSearchProgress progress;
    bool ended = false;
    bool stopped = false;
    {
        std::lock_guard<std::mutex> hold(m_pFound->lock);
        // Swapping leaves the shared vector empty, so each hit is taken once and the lock is held
        // only for the swap and the copies.
        hits.swap(m_pFound->hits);
        progress = m_pFound->progress;
        ended = m_pFound->ended;
        stopped = m_pFound->stopped;
    }
    QList<QTreeWidgetItem*> items;
    for (TableSearchHit& hit : hits) {
        // Long cells are cut to kShownTextLength characters and line breaks become spaces, so each
        // hit fits one row; m_hits keeps the full text.
        QString shown = hit.text.left(kShownTextLength);
        shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
        auto* item = new QTreeWidgetItem(QStringList{hit.table, CStatusInfo::Count(hit.line + 1), hit.columnName, shown});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        items << item;
        m_hits.push_back(std::move(hit));
    }
    m_pList->addTopLevelItems(items);
    const QString count = CStatusInfo::Count(m_hits.size());
    // Until the end, the label shows the latest progress copied under the lock, together with the
    // running count.
    if (!ended) {
        m_pState->setText(QStringLiteral("Searching %1 (table %2 of %3): %4 cells found")
                              .arg(progress.current)
                              .arg(progress.table)
                              .arg(progress.tables)
                              .arg(count));
        return;
    }
    m_pDrain->stop();
    // Dropping the block marks the dialog idle for the destructor; the worker has already finished
    // writing to it.
    m_pFound.reset();
    m_bSearching = false;
    UpdateButtons();
    // Reaching the limit is reported ahead of a stop, matching how the worker set its stopped
    // flag.
    if (m_hits.size() >= kMaxHits)
        m_pState->setText(QStringLiteral("%1 cells found; the search stopped there.").arg(count));
    else
        m_pState->setText(stopped ? QStringLiteral("Stopped: %1 cells found.").arg(count)
                                  : QStringLiteral("%1 cells found.").arg(count));
    emit SearchEnded();
}
