// The main window's details pane: where it docks, the application menu's "Details Pane", the
// grid's double-click on an OLE or attachment cell, the pane following the current cell while
// it is shown, and the pane's save commands in the grid's menu.

#include <QAbstractItemView>
#include <QMenu>
#include <QTimer>

#include "app/DetailsPane.h"
#include "app/MainFrame.h"
#include "app/RecordGrid.h"
#include "app/RecordModel.h"
#include "app/RibbonBar.h"
#include "app/WidgetTraits.h"
#include "catalog/CellContent.h"
#include "catalog/RecordFormatter.h"

namespace {

// The table of the scan result that the grid shows; null when none.
const ScannedTable* ShownTable(CFrameCore& core)
{
    for (const ScannedTable& table : core.Result().tables)
        if (table.page == core.CurrentTablePage())
            return &table;
    return nullptr;
}

QString FromU16(const std::u16string& text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

void CMainFrame::BuildDetailsPane()
{
    m_pDetailsPane = new CDetailsPane(this);
    addDockWidget(Qt::RightDockWidgetArea, m_pDetailsPane);
    resizeDocks({m_pDetailsPane}, {320}, Qt::Horizontal);
    // Hidden until used; the window's kept layout brings it back where the user left it.
    m_pDetailsPane->hide();
    // The window's context menus are those of the grid, the "Folder List" and the SQL box; the
    // pane's text is selected with the mouse and copied with Ctrl+C.
    PreventContextMenus(m_pDetailsPane);

    QMenu* menu = m_pRibbon->ApplicationMenu();
    QAction* toggle = m_pDetailsPane->toggleViewAction();
    toggle->setText(QStringLiteral("Details Pane"));
    toggle->setObjectName(QStringLiteral("detailsPaneAction"));
    QAction* before = nullptr;
    for (QAction* action : menu->actions())
        if (action->objectName() == QStringLiteral("recentFilesSeparator"))
            before = action;
    menu->insertAction(before, toggle);

    // The pane follows the current cell once it rests, while it is shown.
    m_pDetailsTimer = new QTimer(this);
    m_pDetailsTimer->setSingleShot(true);
    m_pDetailsTimer->setInterval(120);
    connect(m_pDetailsTimer, &QTimer::timeout, this, [this] {
        if (m_pDetailsPane->isVisible())
            ShowCellDetails(m_pRecordGrid->currentIndex());
    });
    connect(m_pRecordGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { m_pDetailsTimer->start(); });
    connect(m_pDetailsPane, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible)
            m_pDetailsTimer->start();
    });
    // A double-click on a cell with more than the grid shows (an OLE object, a complex column)
    // opens the pane.
    connect(m_pRecordGrid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& cell) {
        const uint8_t type = cell.isValid() ? m_pRecordModel->ColumnType(cell.column()) : 0;
        if (type != COL_OLE && type != COL_ATTACHMENT)
            return;
        m_pDetailsPane->show();
        m_pDetailsPane->raise();
        m_pDetailsTimer->stop();
        ShowCellDetails(cell);
    });
}

bool CMainFrame::IsFileCell(const QModelIndex& cell) const
{
    if (!cell.isValid() || cell.model() != m_pRecordModel)
        return false;
    const uint8_t type = m_pRecordModel->ColumnType(cell.column());
    if (type == COL_OLE)
        return true;
    if (type != COL_ATTACHMENT)
        return false;
    // Type 18 is every complex column; the link tells attachments from multi-value fields. While
    // work runs the catalog cannot be read, and the cell counts as one with files.
    const ScannedTable* table = ShownTable(*m_pCore);
    if (m_pCore->IsBusy() || table == nullptr || static_cast<size_t>(cell.column()) >= table->columns.size())
        return true;
    for (const ComplexColumnLink* link : ComplexColumnsOf(m_pCore->FileComplexColumns(), table->page))
        if (link->column == table->columns[static_cast<size_t>(cell.column())].name)
            return link->kind == ComplexKind::Attachment;
    return false;
}

bool CMainFrame::ShowCellDetails(const QModelIndex& cell, std::function<void()> then)
{
    if (!cell.isValid() || cell.model() != m_pRecordModel) {
        m_pDetailsPane->ShowNote(QStringLiteral("Choose a cell of the grid."));
        return false;
    }
    const size_t line = m_pRecordModel->WindowFirst() + static_cast<size_t>(cell.row());
    if (line >= m_pRecordModel->LineCount())
        return false;
    const int column = cell.column();
    const QString heading = m_pRecordModel->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    const ScannedTable* table = ShownTable(*m_pCore);
    const QString title = QStringLiteral("%1 / %2 / line %3")
                              .arg(table != nullptr ? FromU16(table->listedName) : QString(), heading)
                              .arg(line + 1);
    const auto [block, at] = m_pRecordModel->StoredBlock(m_pRecordModel->StoredLine(line));
    int32_t page = 0;
    int slot = 0;
    RowStatus status = RowStatus::Live;
    // A line that keeps its texts, and the Status column, hold no more than the grid shows.
    if (table == nullptr || column < 0 || static_cast<size_t>(column) >= table->columns.size() || block == nullptr ||
        !block->PlaceOf(at, page, slot, status) || !block->Formatter() || m_pCore->Reader() == nullptr) {
        m_pDetailsPane->ShowText(cell.data().toString(), title);
        if (then)
            then();
        return true;
    }
    CellRequest request;
    request.page = page;
    request.slot = slot;
    request.column = column;
    request.type = table->columns[static_cast<size_t>(column)].type;
    if (request.type == COL_ATTACHMENT) {
        // The complex columns are read from the catalog by the core's own reader, which a
        // running load holds.
        if (m_pCore->IsBusy()) {
            m_pDetailsPane->ShowNote(QStringLiteral("The cell can be shown once the running process has ended."));
            return false;
        }
        for (const ComplexColumnLink* link : ComplexColumnsOf(m_pCore->FileComplexColumns(), table->page))
            if (link->column == table->columns[static_cast<size_t>(column)].name)
                request.link = *link;
    }
    m_pDetailsPane->ReadCell(OpenCellReader(*block->Formatter(), *m_pCore->Reader()), request, title,
                             QStringLiteral("%1 %2").arg(heading).arg(line + 1), std::move(then));
    return true;
}

void CMainFrame::AddDetailsCommands(QMenu* menu, const QModelIndex& cell)
{
    if (!IsFileCell(cell))
        return;
    menu->addSeparator();
    menu->addAction(QStringLiteral("Save As..."), this, [this, cell] {
        ShowCellDetails(cell, [this] { m_pDetailsPane->SaveCurrent(); });
    });
    menu->addAction(QStringLiteral("Save All..."), this, [this, cell] {
        ShowCellDetails(cell, [this] { m_pDetailsPane->SaveAll(); });
    });
}
