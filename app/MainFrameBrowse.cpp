// The main window as a data browser: the grid's sort, filter and find with their bar, the
// status bar's account, the keyboard commands, the "Folder List"'s keys and delayed load, the
// recent files of the application menu, the context menus and "Save Table As...".

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QSettings>
#include <QShortcut>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <string>
#include <utility>

#include "app/AppServices.h"
#include "app/AppTexts.h"
#include "app/FindAllDialog.h"
#include "app/FolderTree.h"
#include "app/GridBar.h"
#include "app/GridBrowser.h"
#include "app/GridClipboard.h"
#include "app/MainFrame.h"
#include "app/RecordGrid.h"
#include "app/RecordModel.h"
#include "app/RibbonBar.h"
#include "app/StatusInfo.h"
#include "app/StructureView.h"
#include "app/WidgetTraits.h"
#include "export/TableTextWriter.h"

namespace {

// Settings key for the recent files: a string list of absolute paths, newest first, cut to
// kRecentFileCount both when read and when a file is added.
const QString kRecentFilesKey = QStringLiteral("RecentFiles");
// Read with a default of true, so the delayed load is on until the setting is stored as false.
const QString kDelayedTreeLoadKey = QStringLiteral("DelayedTreeLoad");
// The cap on the recent files; RecentFiles drops anything past it, so a longer stored list never
// reaches the menu.
constexpr int kRecentFileCount = 8;
// Arrow keys in the "Folder List" load the item they rest on after this pause.
constexpr int kTreeLoadDelay = 300;
// Columns fitted to their contents on load stay within these widths.
constexpr int kFittedMinWidth = 40;
// A fitted width is the content width plus 8, clamped: 25 becomes 40 and 450 becomes 400.
constexpr int kFittedMaxWidth = 400;

// Serves Enter in the "Folder List" (it loads the current item) and notes the keys that move
// to another item, so that only such a move starts the delayed load.
class CTreeKeys : public QObject {
public:
    // Parented to the tree, so it is deleted with it; as the tree's event filter it sees each key
    // press before the tree handles it.
    CTreeKeys(CFolderTree* tree, std::function<void()> onEnter) : QObject(tree), m_onEnter(std::move(onEnter))
    {
        tree->installEventFilter(this);
    }
    // True once after a key moved the current item.
    bool TakeKeyMove() { return std::exchange(m_bKeyMove, false); }

protected:
    // Only key presses matter. Enter and Return are consumed, and every other key is passed on
    // after setting or clearing the move flag.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) {
            // Plain assignment, so the last key pressed decides. A move made by any key outside
            // these six (a letter, Left, Right) clears the flag, and the currentItemChanged that
            // follows does not start the delayed load.
            m_bKeyMove = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown ||
                         key == Qt::Key_Home || key == Qt::Key_End;
            return false;
        }
        // Returning true keeps the tree's own Enter handling from running as well; Enter is
        // consumed even when the callback finds no current item.
        m_onEnter();
        return true;
    }

private:
    std::function<void()> m_onEnter;
    // Set in eventFilter before the tree moves, and read and cleared by TakeKeyMove in the
    // currentItemChanged handler.
    bool m_bKeyMove = false;
};

// CSV comes first, so it is the dialog's default. SaveShownTable picks the format from the path's
// suffix, not from the chosen filter.
QString SaveTableFilter()
{
    return QStringLiteral("CSV (*.csv);;TSV (*.tsv);;JSON (*.json)");
}

}  // namespace

// Needs the grid, its model, the grid pane (laid out by a QVBoxLayout), the record pane, the tree,
// the query text box and the ribbon to exist already; it wires them together and adds the browsing
// parts.
void CMainFrame::BuildBrowsing()
{
    m_pBrowser = new CGridBrowser(m_pRecordGrid, m_pCore.get(), this);
    m_pGridBar = new CGridBar(m_pBrowser, m_pRecordModel, m_pRecordGridPane);
    // Index 0 puts the bar above the grid in the pane's vertical layout.
    static_cast<QVBoxLayout*>(m_pRecordGridPane->layout())->insertWidget(0, m_pGridBar);
    m_pStatusInfo = new CStatusInfo(statusBar(), m_pRecordGrid);
    // Notes of the browser stay in the status bar for 5000 ms.
    connect(m_pBrowser, &CGridBrowser::Note, this, [this](const QString& text) { statusBar()->showMessage(text, 5000); });
    connect(m_pBrowser, &CGridBrowser::OrderChanged, this, &CMainFrame::ShowFilterCaption);
    // The status bar reports loading only while the core is running, the browser reports no work
    // of its own, and the grid pane (not the query text) is in front.
    m_pStatusInfo->SetLoadingTest([this] {
        return m_pCore->IsRunning() != 0 && !m_pBrowser->Working() && m_pRecordPane->currentWidget() == m_pRecordGridPane;
    });
    m_pRecordGrid->verticalHeader()->setSectionsClickable(true);

    // The records and the "Structure" of the chosen item, as two tabs of the centre.
    takeCentralWidget();
    // takeCentralWidget took out the current central widget without deleting it, so the record
    // pane can be moved into the first tab here.
    m_pCentreTabs = new QTabWidget(this);
    m_pCentreTabs->setObjectName(QStringLiteral("centreTabs"));
    m_pCentreTabs->setDocumentMode(true);
    m_pCentreTabs->addTab(m_pRecordPane, QStringLiteral("Records"));
    m_pStructure = new CStructureView(m_pCentreTabs);
    m_pCentreTabs->addTab(m_pStructure, QStringLiteral("Structure"));
    setCentralWidget(m_pCentreTabs);
    // The structure tab follows the current item even when nothing loads. A null current item
    // gives handle 0, which ShowStructureOf turns into ShowNothing.
    connect(m_pTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        ShowStructureOf(current == nullptr ? 0 : m_pTree->HandleOf(current));
    });

    // Keys of the whole window.
    const auto key = [this](const QKeySequence& sequence, auto&& slot) {
        // Each shortcut is parented to the window, so it works whichever child has focus and is
        // deleted with the window.
        auto* shortcut = new QShortcut(sequence, this);
        connect(shortcut, &QShortcut::activated, this, std::forward<decltype(slot)>(slot));
        return shortcut;
    };
    key(QKeySequence::Open, [this] { OnOpenCommand(); });
    key(QKeySequence(Qt::Key_F1), [this] { OnHelpCommand(); });
    // close() goes through closeEvent, like closing the window by its frame.
    key(QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { close(); });
    key(QKeySequence(Qt::Key_F5), [this] { ReloadCurrentItem(); });
    key(QKeySequence(Qt::CTRL | Qt::Key_L), [this] { m_pGridBar->FocusFilter(); });
    key(QKeySequence(Qt::CTRL | Qt::Key_F), [this] { m_pGridBar->FocusFind(); });
    key(QKeySequence(Qt::Key_F3), [this] { m_pGridBar->FindNext(false); });
    key(QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { m_pGridBar->FindNext(true); });
    key(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), [this] { OnFindAllCommand(); });
    // Copies the selection with headings in every case, unlike the grid menu's plain Copy.
    key(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), [this] { CopyGridCells(*m_pRecordGrid, CopyHeadings::Always); });

    // The "Folder List": Enter and a double-click load; the arrow keys load after a pause.
    auto* treeKeys = new CTreeKeys(m_pTree, [this] {
        // With no current item, Enter does nothing, though CTreeKeys has still consumed it.
        if (QTreeWidgetItem* current = m_pTree->currentItem())
            LoadTreeItem(m_pTree->HandleOf(current));
    });
    connect(m_pTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        const TreeItem handle = m_pTree->HandleOf(item);
        // Double-clicking the item already loaded does nothing; F5 or the menu's Load reloads it.
        if (handle != m_lastLoadedItem)  // the first click of the two loaded it already
            LoadTreeItem(handle);
    });
    // Single-shot and restarted on each key move, so only the item rested on loads: five Down
    // presses 100 ms apart load just the fifth item, 300 ms after the last press.
    m_pTreeLoadTimer = new QTimer(this);
    m_pTreeLoadTimer->setSingleShot(true);
    m_pTreeLoadTimer->setInterval(kTreeLoadDelay);
    connect(m_pTree, &QTreeWidget::currentItemChanged, this, [this, treeKeys] {
        // TakeKeyMove clears the flag on every change, even when the setting is off, so a later
        // mouse change cannot inherit an old key move.
        if (treeKeys->TakeKeyMove() && DelayedTreeLoad())
            m_pTreeLoadTimer->start();
    });
    connect(m_pTreeLoadTimer, &QTimer::timeout, this, [this] {
        QTreeWidgetItem* current = m_pTree->currentItem();
        // A busy core or an item already loaded skips this load, and nothing retries it.
        if (current == nullptr || m_pCore->IsBusy() || m_pTree->HandleOf(current) == m_lastLoadedItem)
            return;
        LoadTreeItem(m_pTree->HandleOf(current));
    });

    // Context menus of the grid, the "Folder List" and the SQL box, and of nothing else.
    PreventContextMenus(this);
    // Sets up one widget's menu. On a scroll area the viewport goes back to the default policy, so
    // right-clicks there reach the widget's customContextMenuRequested.
    const auto menuOn = [this](QWidget* widget, auto&& make) {
        widget->setContextMenuPolicy(Qt::CustomContextMenu);
        if (auto* area = qobject_cast<QAbstractScrollArea*>(widget))
            area->viewport()->setContextMenuPolicy(Qt::DefaultContextMenu);
        connect(widget, &QWidget::customContextMenuRequested, this, [this, widget, make](const QPoint& at) {
            // A maker may answer null, as the tree does on empty space; then no menu shows.
            QMenu* menu = make(at);
            if (menu == nullptr)
                return;
            // The menu deletes itself once closed, which is the deletion the Make...Menu functions
            // leave to their caller.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(widget->mapToGlobal(at));
        });
    };
    menuOn(m_pRecordGrid, [this](const QPoint& at) { return MakeGridMenu(at); });
    menuOn(m_pTree, [this](const QPoint& at) {
        QTreeWidgetItem* item = m_pTree->itemAt(at);
        return item == nullptr ? nullptr : MakeTreeMenu(m_pTree->HandleOf(item));
    });
    menuOn(m_pQueryText, [this](const QPoint&) { return MakeQueryTextMenu(); });

    // The application menu: "Save Table As..." and the recent files after "Save Recovered Data...".
    QMenu* menu = m_pRibbon->ApplicationMenu();
    // Appended after the menu's existing entries.
    QAction* saveTable = menu->addAction(QStringLiteral("Save Table As..."));
    saveTable->setObjectName(QStringLiteral("saveTableAction"));
    connect(saveTable, &QAction::triggered, this, &CMainFrame::OnSaveTableCommand);
    // The enabled state is worked out again at each opening: no work running and at least one line
    // shown.
    connect(menu, &QMenu::aboutToShow, this, [this, saveTable] {
        saveTable->setEnabled(!m_pCore->IsBusy() && m_pRecordModel->LineCount() > 0);
    });
    QAction* findAll = menu->addAction(QStringLiteral("Find in All Tables..."));
    findAll->setObjectName(QStringLiteral("findAllAction"));
    findAll->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    findAll->setShortcutContext(Qt::WidgetShortcut);  // the window's own key serves it
    connect(findAll, &QAction::triggered, this, &CMainFrame::OnFindAllCommand);
    // Named separator; RefillRecentMenu appends after it, so the recent files end the menu.
    menu->addSeparator()->setObjectName(QStringLiteral("recentFilesSeparator"));
    RefillRecentMenu();

    // The grid hands its large copies to "Save Table As...".
    SetLargeCopyHandler(m_pRecordGrid, [this] { OnSaveTableCommand(); });
}

// Read from the settings at each call, so a changed setting takes effect at the next key move.
bool CMainFrame::DelayedTreeLoad()
{
    return QSettings().value(kDelayedTreeLoadKey, true).toBool();
}

void CMainFrame::LoadTreeItem(TreeItem item)
{
    // Stopping the timer first keeps a pending delayed load from firing right after this explicit
    // one.
    m_pTreeLoadTimer->stop();
    // Recorded before the core is asked; the double-click and the timer compare against it.
    m_lastLoadedItem = item;
    m_pCore->OnTreeItemClicked(item);
    UpdateCommandUi();
}

void CMainFrame::ReloadCurrentItem()
{
    if (QTreeWidgetItem* current = m_pTree->currentItem())
        LoadTreeItem(m_pTree->HandleOf(current));
}

// `before` is the line count before the append. Only the first batch that brings lines sets the
// types and widths; later batches keep the user's widths.
void CMainFrame::OnRecordsAppended(size_t before)
{
    if (before != 0 || m_pRecordModel->StoredLineCount() == 0)
        return;
    // The first lines of a table: the column types from the scan, and the widths fitted to the
    // headings and the first screen of lines.
    std::vector<uint8_t> types;
    // Takes the columns of the scanned table whose page is the current table page; with no match
    // the types stay empty.
    for (const ScannedTable& table : m_pCore->Result().tables) {
        if (table.page != m_pCore->CurrentTablePage())
            continue;
        for (const ScannedColumn& column : table.columns)
            types.push_back(column.type);
        break;
    }
    m_pRecordModel->SetColumnTypes(std::move(types));
    QHeaderView* heading = m_pRecordGrid->horizontalHeader();
    // The old precision is kept and put back after fitting.
    const int precision = heading->resizeContentsPrecision();
    // Samples about one screen of lines: a 600 pixel viewport with 24 pixel lines gives 25. Both
    // max(1, ...) guard a zero line height or a tiny viewport.
    heading->setResizeContentsPrecision(std::max(1, m_pRecordGrid->viewport()->height() / std::max(1, m_pRecordGrid->verticalHeader()->defaultSectionSize())));
    for (int c = 0; c < m_pRecordModel->columnCount(); ++c) {
        m_pRecordGrid->resizeColumnToContents(c);
        m_pRecordGrid->setColumnWidth(c, std::clamp(m_pRecordGrid->columnWidth(c) + 8, kFittedMinWidth, kFittedMaxWidth));
    }
    heading->setResizeContentsPrecision(precision);
}

void CMainFrame::ShowFilterCaption()
{
    // Unfiltered, the caption is just the core's last one.
    if (!m_pBrowser->Filtered()) {
        m_pCaption->setText(m_strBaseCaption);
        return;
    }
    // Shown lines against stored lines, both written by CStatusInfo::Count, after the base
    // caption.
    m_pCaption->setText(QStringLiteral("%1: %2 of %3 records")
                            .arg(m_strBaseCaption, CStatusInfo::Count(m_pRecordModel->LineCount()),
                                 CStatusInfo::Count(m_pRecordModel->StoredLineCount())));
}

// ---------------------------------------------------------------------------------------------
// Find in all tables

CFindAllDialog* CMainFrame::OnFindAllCommand()
{
    // Made once and kept, so the two connections are never doubled by later calls.
    if (m_pFindAll == nullptr) {
        m_pFindAll = new CFindAllDialog(*m_pCore, this);
        connect(m_pFindAll, &CFindAllDialog::HitChosen, this, &CMainFrame::ShowSearchHit);
        connect(m_pFindAll, &CFindAllDialog::SearchEnded, this, &CMainFrame::UpdateCommandUi);
    }
    m_pFindAll->show();
    m_pFindAll->raise();
    m_pFindAll->activateWindow();
    m_pFindAll->TextEdit()->setFocus();
    return m_pFindAll;
}

bool CMainFrame::ShowSearchHit(const TableSearchHit& hit)
{
    // Nothing is switched while work runs; false tells the caller the hit was not shown.
    if (m_pCore->IsBusy())
        return false;
    // Reloads when another table is current, nothing is stored yet, or the query text is in front.
    if (m_pCore->CurrentTablePage() != hit.tablePage || m_pRecordModel->StoredLineCount() == 0 ||
        m_pRecordPane->currentWidget() != m_pRecordGridPane) {
        TreeItem item = 0;
        // Looks for the hit's table among the children of the tables root, by the table tag whose
        // id is the hit's page.
        for (const TreeItem child : m_pTree->Children(m_pCore->TablesRoot())) {
            const std::optional<TreeNodeData> tag = m_pTree->Tag(child);
            if (tag && tag->kind == NodeTable && tag->id == hit.tablePage) {
                item = child;
                break;
            }
        }
        if (item == 0)
            return false;
        m_pTree->Select(item);
        LoadTreeItem(item);
        // Runs events until the load's worker ends, so the lines are in the model before the
        // search below.
        WaitForWorker();
    }
    m_pCentreTabs->setCurrentWidget(m_pRecordPane);
    // The hit's line as the grid shows it now; a filter that hides it is cleared.
    const auto shownAt = [this, &hit]() -> size_t {
        // Linear scan of the shown lines, mapping each to its stored line; SIZE_MAX means the hit
        // is not shown.
        for (size_t line = 0; line < m_pRecordModel->LineCount(); ++line)
            if (m_pRecordModel->StoredLine(line) == hit.line)
                return line;
        return SIZE_MAX;
    };
    size_t line = shownAt();
    // Only the filter is cleared; the sort stays, which is why the shown position is searched
    // again.
    if (line == SIZE_MAX && m_pBrowser->Filtered()) {
        m_pGridBar->FilterEdit()->clear();
        m_pBrowser->SetFilter(QString());
        line = shownAt();
    }
    if (line == SIZE_MAX || hit.column >= m_pRecordModel->columnCount())
        return false;
    m_pRecordGrid->ScrollToLine(line - std::min<size_t>(line, 5));
    const QModelIndex cell = m_pRecordModel->index(static_cast<int>(line - m_pRecordModel->WindowFirst()), hit.column);
    m_pRecordGrid->selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect);
    m_pRecordGrid->scrollTo(cell);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Recent files

QStringList CMainFrame::RecentFiles()
{
    // mid also copes with a missing key, which gives an empty list.
    return QSettings().value(kRecentFilesKey).toStringList().mid(0, kRecentFileCount);
}

void CMainFrame::AddRecentFile(const QString& path)
{
    // Stored absolute, so the same file reached by two relative paths is listed once.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList files = RecentFiles();
    files.removeAll(absolute);
    // Moves an existing entry to the front: adding B to [A, B] gives [B, A].
    files.prepend(absolute);
    QSettings().setValue(kRecentFilesKey, files.mid(0, kRecentFileCount));
}

void CMainFrame::OpenRecentFile(const QString& path)
{
    // A gone file is dropped by its exact text. Menu entries carry the stored absolute path, so it
    // matches.
    if (!QFileInfo::exists(path)) {
        QStringList files = RecentFiles();
        files.removeAll(path);
        QSettings().setValue(kRecentFilesKey, files);
        RefillRecentMenu();
        AppServices::ShowMessage(this, QStringLiteral("%1 no longer exists; it was taken off the recent files.").arg(path),
                                 MsgButtons::Ok, MsgIcon::Information);
        return;
    }
    OpenWithPath(path);
}

void CMainFrame::RefillRecentMenu()
{
    QMenu* menu = m_pRibbon->ApplicationMenu();
    // Removes every earlier recent entry, found by its "recentFile" property, before adding the
    // current list, so refills never pile up.
    for (QAction* action : menu->actions())
        if (action->property("recentFile").isValid())
            delete action;
    int n = 0;
    for (const QString& path : RecentFiles()) {
        // Numbered from 1 with a mnemonic, showing the file name; the full path goes into the tips
        // and the property.
        QAction* action = menu->addAction(QStringLiteral("&%1 %2").arg(++n).arg(QFileInfo(path).fileName()));
        action->setToolTip(path);
        action->setStatusTip(path);
        action->setProperty("recentFile", path);
        connect(action, &QAction::triggered, this, [this, path] { OpenRecentFile(path); });
    }
}

// ---------------------------------------------------------------------------------------------
// Context menus

QMenu* CMainFrame::MakeGridMenu(const QPoint& at)
{
    // Parented to the window; BuildBrowsing's popup deletes it on close.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("gridMenu"));
    const QModelIndex cell = m_pRecordGrid->indexAt(at);
    const bool hasLines = m_pRecordModel->LineCount() > 0;
    // Taken before the right-clicked cell is selected, so it tells whether anything was selected
    // beforehand.
    const bool selected = m_pRecordGrid->selectionModel()->hasSelection();
    // A right-click outside the selection makes that cell the current and only selected one, so
    // Copy acts on it; one inside keeps the selection.
    if (cell.isValid() && !m_pRecordGrid->selectionModel()->isSelected(cell))
        m_pRecordGrid->selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect);
    menu->addAction(QStringLiteral("Copy"), this, [this] { CopyGridCells(*m_pRecordGrid, CopyHeadings::WholeLines); })
        ->setEnabled(selected || cell.isValid());
    menu->addAction(QStringLiteral("Copy with Headings"), this, [this] { CopyGridCells(*m_pRecordGrid, CopyHeadings::Always); })
        ->setEnabled(selected || cell.isValid());
    menu->addAction(QStringLiteral("Copy Cell"), this, [this, cell] {
        QApplication::clipboard()->setText(cell.data().toString());
    })->setEnabled(cell.isValid());
    menu->addAction(QStringLiteral("Select All"), m_pRecordGrid, &CRecordGrid::selectAll)->setEnabled(hasLines);
    menu->addSeparator();
    const bool idle = !m_pCore->IsBusy();
    // The clicked cell's column, else the current one; -1 when neither exists disables sorting.
    const int column = cell.isValid() ? cell.column() : m_pRecordGrid->currentIndex().column();
    menu->addAction(QStringLiteral("Sort Ascending"), this, [this, column] {
        m_pBrowser->SortBy(column, CGridBrowser::Direction::Ascending);
    })->setEnabled(idle && column >= 0);
    menu->addAction(QStringLiteral("Sort Descending"), this, [this, column] {
        m_pBrowser->SortBy(column, CGridBrowser::Direction::Descending);
    })->setEnabled(idle && column >= 0);
    menu->addAction(QStringLiteral("Filter by This Value"), this, [this, cell] {
        // The filter column list's entries sit one place after the grid's columns, hence the +1.
        m_pGridBar->FilterColumnList()->setCurrentIndex(cell.column() + 1);
        m_pGridBar->FilterEdit()->setText(cell.data().toString());
        m_pGridBar->ApplyFilter();
    })->setEnabled(idle && cell.isValid() && !cell.data().toString().isEmpty());
    AddDetailsCommands(menu, cell);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Save Table As..."), this, &CMainFrame::OnSaveTableCommand)->setEnabled(idle && hasLines);
    return menu;
}

QMenu* CMainFrame::MakeTreeMenu(TreeItem item)
{
    const std::optional<TreeNodeData> tag = m_pTree->Tag(item);
    // Items that are neither tables nor queries, or untagged ones, get only "Copy Name".
    if (!tag || (tag->kind != NodeTable && tag->kind != NodeQuery)) {
        auto* menu = new QMenu(this);
        menu->addAction(QStringLiteral("Copy Name"), this, [this, item] { QApplication::clipboard()->setText(m_pTree->Text(item)); });
        return menu;
    }
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("treeMenu"));
    const bool idle = !m_pCore->IsBusy();
    menu->addAction(QStringLiteral("Load"), this, [this, item] { LoadTreeItem(item); })->setEnabled(idle);
    if (tag->kind == NodeTable) {
        menu->addAction(QStringLiteral("Save This Table As..."), this, [this, item] {
            // The table is loaded and its worker waited for, so the save finds its lines;
            // OnSaveTableCommand returns silently if there are none.
            LoadTreeItem(item);
            WaitForWorker();
            OnSaveTableCommand();
        })->setEnabled(idle);
    }
    menu->addAction(QStringLiteral("Copy Name"), this, [this, item] { QApplication::clipboard()->setText(m_pTree->Text(item)); });
    menu->addAction(QStringLiteral("Show Structure"), this, [this, item] {
        ShowStructureOf(item);
        m_pCentreTabs->setCurrentWidget(m_pStructure);
    });
    return menu;
}

void CMainFrame::ShowStructureOf(TreeItem item)
{
    // An index item stands under its table: the nearest item with a table or query tag.
    for (TreeItem at = item; at != 0; at = m_pTree->Parent(at)) {
        const std::optional<TreeNodeData> tag = m_pTree->Tag(at);
        if (tag && tag->kind == NodeTable) {
            m_pStructure->ShowTable(m_pCore->Result(), tag->id);
            return;
        }
        if (tag && tag->kind == NodeQuery) {
            m_pStructure->ShowQuery(m_pCore->Result(), tag->id);
            return;
        }
    }
    m_pStructure->ShowNothing();
}

QMenu* CMainFrame::MakeQueryTextMenu()
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("queryTextMenu"));
    // Copy is offered only while text is selected.
    menu->addAction(QStringLiteral("Copy"), m_pQueryText, &QPlainTextEdit::copy)->setEnabled(m_pQueryText->textCursor().hasSelection());
    menu->addAction(QStringLiteral("Select All"), m_pQueryText, &QPlainTextEdit::selectAll);
    return menu;
}

// ---------------------------------------------------------------------------------------------
// Save Table As

void CMainFrame::OnSaveTableCommand()
{
    // Running work is refused with a message; an empty grid returns silently.
    if (m_pCore->IsBusy()) {
        m_pCore->Ui().MessageBox(MSG_STOP_RUNNING_FIRST, MsgButtons::Ok, MsgIcon::Information);
        return;
    }
    if (m_pRecordModel->LineCount() == 0)
        return;
    // The name is the caption before " [", with slashes made underscores so they do not act as
    // folders: "A/B [x]" gives "A_B".
    QString name = m_strBaseCaption.section(QStringLiteral(" ["), 0, 0).trimmed();
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    QString path;
    // A set hook replaces the dialog entirely; an empty answer cancels, as with the dialog.
    if (SaveTablePathHook())
        path = SaveTablePathHook()(name);
    else
        path = QFileDialog::getSaveFileName(this, QStringLiteral("Save Table As"),
                                            QDir(QFileInfo(m_pStatusInfo->FileLabel()->toolTip()).absolutePath()).filePath(name + QStringLiteral(".csv")),
                                            SaveTableFilter());
    if (path.isEmpty())
        return;
    QString error;
    // The count in the status note is the lines shown, which is what SaveShownTable wrote.
    if (!SaveShownTable(path, &error))
        AppServices::ShowMessage(this, QStringLiteral("The table could not be saved: %1").arg(error), MsgButtons::Ok,
                                 MsgIcon::Information);
    else
        statusBar()->showMessage(QStringLiteral("Saved %1 lines to %2").arg(CStatusInfo::Count(m_pRecordModel->LineCount()), path), 5000);
}

std::function<QString(const QString&)>& CMainFrame::SaveTablePathHook()
{
    // One hook for all frames, empty until a test sets it.
    static std::function<QString(const QString&)> hook;
    return hook;
}

bool CMainFrame::SaveShownTable(const QString& path, QString* error)
{
    // The suffix is lowercased, so "OUT.JSON" writes JSON; any other suffix, or none, writes CSV
    // even if the TSV filter was chosen.
    const QString suffix = QFileInfo(path).suffix().toLower();
    const TableTextFormat format = suffix == QStringLiteral("tsv")    ? TableTextFormat::Tsv
                                   : suffix == QStringLiteral("json") ? TableTextFormat::Json
                                                                      : TableTextFormat::Csv;
    QFile file(path);
    // The file is opened and truncated before anything is written; a failed open reports the
    // file's error text.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error != nullptr)
            *error = file.errorString();
        return false;
    }
    std::string text;
    CTableTextWriter writer(format, text);
    std::vector<std::u16string> headings;
    const int columns = m_pRecordModel->columnCount();
    // Headings are the model's display texts, in the grid's column order.
    for (int c = 0; c < columns; ++c)
        headings.push_back(m_pRecordModel->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().toStdU16String());
    writer.Begin(headings);
    const size_t lines = m_pRecordModel->LineCount();
    // The bar runs 0 to 1000, per mille of the lines, so huge line counts never overflow its int
    // range. It appears only after 500 ms.
    QProgressDialog progress(QStringLiteral("Saving the table..."), QStringLiteral("Cancel"), 0, 1000, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    bool ok = true;
    for (size_t line = 0; line < lines && ok; ++line) {
        writer.Line([&](size_t column) { return m_pRecordModel->Cell(line, static_cast<int>(column)); });
        // Text is flushed at each 1 MiB (1048576 bytes); a short write sets ok false and ends the
        // loop.
        if (text.size() >= (1u << 20)) {
            ok = file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
            text.clear();
        }
        if (line % 4096 == 0) {
            progress.setValue(static_cast<int>(line * 1000 / lines));
            // A cancel closes and removes the partial file and reports "cancelled".
            if (progress.wasCanceled()) {
                file.close();
                file.remove();
                if (error != nullptr)
                    *error = QStringLiteral("cancelled");
                return false;
            }
        }
    }
    writer.End();
    // After a failed write, ok is already false, so the rest is not written.
    ok = ok && file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
    if (!ok && error != nullptr)
        *error = file.errorString();
    return ok;
}
