/*
 * Builds the main window (a ribbon with a caption bar, a status bar with a progress bar,
 * folder-tree and log docks, and a stacked centre that shows either the record grid or a read-only
 * text box) and gives a CFrameCore the window calls it needs. Ribbon commands go to handlers that
 * forward to the core and then refresh the Stop and Save states, which a 100 ms timer also keeps
 * in step. The tree, record, log, progress and message methods may be called from any thread:
 * through OnUi each runs its body on the UI thread while the caller waits. StartWorker runs one
 * worker thread at a time. When the worker ends it posts OnWorkerFinished, which joins it. The
 * destructor asks the core to stop and waits for the worker before it releases the core.
 */
#include "app/MainFrame.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QSettings>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyleFactory>
#include <QTableView>
#include <QThread>
#include <QTextOption>
#include <QToolButton>
#include <QTimer>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <climits>

#include "app/AboutDialog.h"
#include "app/AppImages.h"
#include "app/AppServices.h"
#include "app/AppTexts.h"
#include "app/FolderTree.h"
#include "app/GridClipboard.h"
#include "app/RecordGrid.h"
#include "app/RecordModel.h"
#include "app/RibbonBar.h"
#include "app/SaveDataDialog.h"
#include "app/StatusInfo.h"
#include "export/SaveCommand.h"
#include "export/VbaSaveCommand.h"
#include "reader/TextUtil.h"
#include "app/ScanOptionsDialog.h"
#include "app/WidgetTraits.h"

namespace {

// QString and std::u16string both hold UTF-16, so these copy code units without re-encoding.
QString ToQ(const std::u16string& text) { return QString::fromStdU16String(text); }
std::u16string FromQ(const QString& text) { return text.toStdU16String(); }

QFont PaneFont(bool bold)
{
    // The sans-serif style hint lets Qt pick another sans-serif family when this one is missing;
    // the size is in pixels, not points.
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(13);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    return font;
}

}  // namespace

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mainFrame"));
    setWindowTitle(AppText::FrameTitle);
    setWindowIcon(AppImages::ApplicationIcon());

    // The core comes first: the scan dialog below is built on it, and UpdateCommandUi, which the
    // timer runs, reads it. With the running flag at 0, UpdateCommandUi treats the core as not
    // running.
    m_pCore = std::make_unique<CFrameCore>(*this);
    m_pCore->SetRunning(0);

    // The stored look number is read with a default, but ApplyApplicationLook gives the same look
    // for any number and only writes it back.
    m_nApplicationLook = QSettings().value(AppText::ApplicationLookKey, AppText::DefaultApplicationLook).toInt();
    ApplyApplicationLook(m_nApplicationLook);

    // The ribbon must exist before the timer starts, because UpdateCommandUi dereferences its Stop
    // and Save actions without a check.
    BuildRibbonAndCaption();
    BuildStatusBar();
    BuildPanes();
    BuildRecordPane();

    m_pScanDialog = new CScanOptionsDialog(*m_pCore, this);

    // Stop follows the running flag, which workers change without telling the window.
    m_pCommandTimer = new QTimer(this);
    // Polling every 100 ms is cheap, because UpdateCommandUi changes an action only when its
    // enabled state differs.
    m_pCommandTimer->setInterval(100);
    connect(m_pCommandTimer, &QTimer::timeout, this, &CMainFrame::UpdateCommandUi);
    m_pCommandTimer->start();

    PreventContextMenus(this);
    BuildBrowsing();
    BuildDetailsPane();
    // The query box refuses drops, so a file dropped anywhere in the window reaches the window
    // itself.
    setAcceptDrops(true);
    ShowCaption(FromQ(AppText::InitialCaption));
    // The progress bar stays hidden until ProgressShow(true).
    m_pProgress->hide();
    resize(1100, 720);
}

CMainFrame::~CMainFrame()
{
    // A worker still running (the window is going away without the close question) is asked to
    // stop; its calls are served until it has returned.
    m_pCore->RequestStop();
    m_pCore->SetRunning(0);
    // JoinWorker joins only a thread whose done flag is set, so the wait must come first.
    // Destroying a std::thread that is still joinable calls std::terminate.
    WaitForWorker();
    JoinWorker();
    // The core is released only after no worker thread is left.
    m_pCore.reset();
}

// ---------------------------------------------------------------------------------------------
// Building

void CMainFrame::BuildRibbonAndCaption()
{
    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("ribbonArea"));
    // The ribbon and the caption share one vertical layout with no margins. setMenuWidget places
    // the pair above the docks and the central widget.
    auto* layout = new QVBoxLayout(top);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_pRibbon = new CRibbonBar(top);
    layout->addWidget(m_pRibbon);
    // Each handler forwards to the core and then refreshes the command states.
    connect(m_pRibbon, &CRibbonBar::OpenClicked, this, &CMainFrame::OnOpenCommand);
    connect(m_pRibbon, &CRibbonBar::StopClicked, this, &CMainFrame::OnStopCommand);
    connect(m_pRibbon, &CRibbonBar::LogClicked, this, &CMainFrame::OnLogCommand);
    connect(m_pRibbon, &CRibbonBar::HelpClicked, this, &CMainFrame::OnHelpCommand);
    connect(m_pRibbon, &CRibbonBar::AboutClicked, this, &CMainFrame::OnAboutCommand);
    connect(m_pRibbon, &CRibbonBar::SaveDataClicked, this, &CMainFrame::OnSaveDataCommand);
    connect(m_pRibbon, &CRibbonBar::SaveVbaClicked, this, &CMainFrame::OnSaveVbaCommand);

    // The caption bar: one line of text, left-aligned, under the ribbon.
    m_pCaption = new QLabel(top);
    m_pCaption->setObjectName(QStringLiteral("captionBar"));
    m_pCaption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Plain text, so a caption built from file contents is shown literally and never read as rich
    // text.
    m_pCaption->setTextFormat(Qt::PlainText);
    m_pCaption->setFrameShape(QFrame::StyledPanel);
    m_pCaption->setFrameShadow(QFrame::Plain);
    m_pCaption->setMargin(4);
    layout->addWidget(m_pCaption);
    setMenuWidget(top);
}

void CMainFrame::BuildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("statusBar"));
    m_pStatusPane = new QLabel(AppText::FrameTitle, bar);
    m_pStatusPane->setObjectName(QStringLiteral("statusPane"));
    m_pStatusPane->setMinimumWidth(262);
    bar->addWidget(m_pStatusPane);
    m_pProgress = new QProgressBar(bar);
    m_pProgress->setObjectName(QStringLiteral("progressBar"));
    // A placeholder range until ApplyProgressRange sets the real one.
    m_pProgress->setRange(0, 100);
    m_pProgress->setValue(0);
    m_pProgress->setTextVisible(false);
    m_pProgress->setMaximumHeight(17);
    // The stretch of 1 gives the progress bar all the width that the status label leaves.
    bar->addWidget(m_pProgress, 1);
    auto* rightGap = new QWidget(bar);
    // A fixed 240-pixel gap keeps the progress bar away from the right edge.
    rightGap->setFixedWidth(240);
    bar->addPermanentWidget(rightGap);
}

void CMainFrame::BuildPanes()
{
    setDockNestingEnabled(true);

    m_pFolderPane = new QDockWidget(AppText::FolderListTitle, this);
    m_pFolderPane->setObjectName(QStringLiteral("folderListPane"));
    m_pFolderPane->setAllowedAreas(Qt::LeftDockWidgetArea);
    // No menu could bring a closed pane back, so the panes move and float but do not close.
    m_pFolderPane->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    auto* holder = new QWidget(m_pFolderPane);
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(1, 1, 1, 1);
    m_pTree = new CFolderTree(holder);
    m_pTree->setObjectName(QStringLiteral("folderTree"));
    holderLayout->addWidget(m_pTree);
    m_pFolderPane->setWidget(holder);
    // Giving focus to the pane puts it on the tree.
    m_pFolderPane->setFocusProxy(m_pTree);
    addDockWidget(Qt::LeftDockWidgetArea, m_pFolderPane);
    // A click on an item's label loads that item through LoadTreeItem.
    connect(m_pTree, &CFolderTree::LabelClicked, this, &CMainFrame::LoadTreeItem);

    m_pLogPane = new QDockWidget(AppText::LogPaneTitle, this);
    m_pLogPane->setObjectName(QStringLiteral("logPane"));
    m_pLogPane->setAllowedAreas(Qt::AllDockWidgetAreas);
    m_pLogPane->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    m_pLogPane->setWindowIcon(AppImages::LogPaneIcon());
    m_pLogList = new QListWidget(m_pLogPane);
    m_pLogList->setObjectName(QStringLiteral("logList"));
    m_pLogList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pLogList->setUniformItemSizes(true);
    m_pLogList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pLogList->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pLogPane->setWidget(m_pLogList);
    addDockWidget(Qt::BottomDockWidgetArea, m_pLogPane);

    // Starting sizes: the folder pane 260 pixels wide and the log pane 160 pixels tall.
    resizeDocks({m_pFolderPane}, {260}, Qt::Horizontal);
    resizeDocks({m_pLogPane}, {160}, Qt::Vertical);
}

void CMainFrame::BuildRecordPane()
{
    // The stack holds two pages, the grid pane and the query box; ShowRecordList, ShowSourceText
    // and SetQueryText choose between them.
    m_pRecordPane = new QStackedWidget(this);
    m_pRecordPane->setObjectName(QStringLiteral("recordPane"));

    // The model is a child of the frame, so it lives as long as the window does, not the grid.
    m_pRecordModel = new CRecordModel(this);
    // The grid and its bar over all lines sit side by side in one pane.
    m_pRecordGridPane = new QWidget(m_pRecordPane);
    m_pRecordGridPane->setObjectName(QStringLiteral("recordGrid"));
    m_pRecordGrid = new CRecordGrid(m_pRecordModel, m_pRecordGridPane);
    m_pRecordGrid->setObjectName(QStringLiteral("recordList"));
    m_pRecordGrid->setShowGrid(true);
    // A click selects a cell, a click on a line number its line.
    m_pRecordGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_pRecordGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pRecordGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pRecordGrid->setWordWrap(false);
    m_pRecordGrid->verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Fixed-height rows sized from the grid's font plus 6 pixels, so every line has the same
    // height and the user cannot resize it.
    m_pRecordGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_pRecordGrid->verticalHeader()->setDefaultSectionSize(m_pRecordGrid->fontMetrics().height() + 6);
    m_pRecordGrid->horizontalHeader()->setFont(PaneFont(true));
    m_pRecordGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pRecordGrid->horizontalHeader()->setHighlightSections(false);
    m_pRecordGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The grid's own bar (filter and find) goes above the grid and its line bar.
    auto* paneLayout = new QVBoxLayout(m_pRecordGridPane);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    paneLayout->setSpacing(0);
    auto* gridLayout = new QHBoxLayout;
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(0);
    gridLayout->addWidget(m_pRecordGrid);
    gridLayout->addWidget(m_pRecordGrid->LineBar());
    paneLayout->addLayout(gridLayout, 1);
    m_pRecordPane->addWidget(m_pRecordGridPane);
    // The filter is parented to the grid and is deleted with it, so no pointer to it is kept.
    new CGridCopyFilter(m_pRecordGrid);  // Ctrl+C; Ctrl+A selects all as every item view does
    // The list starts with one empty column 1500 pixels wide.
    m_pRecordModel->InsertColumn(0, QString());
    m_pRecordGrid->setColumnWidth(0, 1500);

    m_pQueryText = new QPlainTextEdit(m_pRecordPane);
    m_pQueryText->setObjectName(QStringLiteral("queryText"));
    m_pQueryText->setReadOnly(true);
    m_pQueryText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_pQueryText->setAcceptDrops(false);  // a dropped file goes to the window
    // A rebuilt query is one long line; it wraps at the box's width (at blanks where it can).
    m_pQueryText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Breaks at blanks where possible, and anywhere in a run with no blank that is wider than the
    // box.
    m_pQueryText->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_pQueryText->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pQueryText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pQueryText->setFont(PaneFont(false));
    m_pRecordPane->addWidget(m_pQueryText);
    m_pRecordPane->setCurrentWidget(m_pQueryText);  // the text box starts visible and empty

    setCentralWidget(m_pRecordPane);
}

void CMainFrame::ApplyApplicationLook(int look)
{
    // Override cursors stack, so the restore at the end must pair with this call on every path.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_nApplicationLook = look;
    // Whatever the number, the one look of the application: a light blue-grey frame with
    // dark blue pane captions.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    // The new style's standard palette is the base, and five roles are replaced.
    QPalette palette = QApplication::style()->standardPalette();
    palette.setColor(QPalette::Window, QColor(0xD6, 0xDB, 0xE9));
    palette.setColor(QPalette::Button, QColor(0xE6, 0xEB, 0xF5));
    palette.setColor(QPalette::Highlight, QColor(0x33, 0x99, 0xFF));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xE1));
    setPalette(palette);
    // A style sheet on the frame also reaches children added later. The object names it uses are
    // set in the Build methods.
    setStyleSheet(QStringLiteral(
        "QDockWidget { color: white; }"
        "QDockWidget::title { background: #4D6082; padding: 4px; text-align: left; }"
        "#ribbonBar, #ribbonArea { background: #DCE4F1; }"
        "#captionBar { background: #F3F5FA; border: 1px solid #9AA8C2; }"
        "#ribbonPanelName { color: #3B4A66; }"));
    update();
    // Existing children are repainted so the new palette shows at once.
    for (QWidget* child : findChildren<QWidget*>())
        child->update();
    QSettings().setValue(AppText::ApplicationLookKey, look);
    QApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------------------------------------
// Commands

void CMainFrame::OnOpenCommand()
{
    // A recent-file entry is added only when this call started the work. Busy before and after
    // adds nothing, and so does a failed open (not busy after), or a core with no file path.
    const bool wasBusy = m_pCore->IsBusy();
    m_pCore->OnOpen();
    // A scan started: the file joins the recent files.
    if (!wasBusy && m_pCore->IsBusy() && !m_pCore->Options().filePath.empty()) {
        // decodeName turns the locally encoded file name into a QString. encodeName, used below,
        // does the reverse.
        const QString path = QFile::decodeName(QByteArray::fromStdString(m_pCore->Options().filePath));
        AddRecentFile(path);
        RefillRecentMenu();
        m_pStatusInfo->SetFilePath(path);
    }
    UpdateCommandUi();
}

void CMainFrame::OpenWithPath(const QString& path)
{
    // The path is set only while OnOpenCommand runs, so RunScanOptionsDialog fills it in for this
    // open. It is cleared afterwards so that a later open from the ribbon starts from defaults.
    m_strInitialPath = path;
    OnOpenCommand();
    m_strInitialPath.clear();
}

void CMainFrame::OnStopCommand()
{
    m_pCore->OnStop();
    UpdateCommandUi();
}

void CMainFrame::OnLogCommand()
{
    m_pCore->OnSaveLog();
    UpdateCommandUi();
}

void CMainFrame::OnHelpCommand()
{
    const QUrl url = AppServices::HelpPageUrl();
    // A local page is opened only if its file exists. A remote URL is handed to the launcher
    // directly.
    if (url.isLocalFile() && QFile::exists(url.toLocalFile()) && AppServices::OpenUrl(url))
        return;
    if (!url.isLocalFile() && AppServices::OpenUrl(url))
        return;
    // No browser launcher, or the page is missing: say where the page is (or should be).
    const QString where = url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toString();
    // Example: a local page whose file is missing fails both tests above and gets the "not found"
    // text. A local page that exists but would not open, or a remote URL that would not open, gets
    // "could not be opened".
    AppServices::ShowMessage(this,
                             QFile::exists(url.toLocalFile()) || !url.isLocalFile()
                                 ? QStringLiteral("The help page could not be opened in a browser. It is here:\n%1").arg(where)
                                 : QStringLiteral("The help page was not found. It belongs here:\n%1").arg(where),
                             MsgButtons::Ok, MsgIcon::Information);
}

void CMainFrame::OnAboutCommand()
{
    CAboutDialog about(this);
    about.exec();
}

void CMainFrame::OnSaveDataCommand()
{
    // The states are refreshed first, so a save that is no longer possible is refused by the check
    // that follows.
    UpdateCommandUi();
    if (!CanSaveRecoveredData(*m_pCore))
        return;
    CSaveDataDialog dialog(QFile::decodeName(QByteArray::fromStdString(m_pCore->Options().filePath)),
                           m_pCore->Options().showDeletedRecords == 1, this);
    // m_pSaveDialog points at this stack object only while exec runs, and it is cleared before the
    // dialog goes out of scope.
    m_pSaveDialog = &dialog;
    const bool accepted = dialog.exec() == QDialog::Accepted;
    m_pSaveDialog = nullptr;
    if (accepted)
        StartSaveRecoveredData(*m_pCore, dialog.Request());
    UpdateCommandUi();
}

void CMainFrame::OnSaveVbaCommand()
{
    UpdateCommandUi();
    if (!CanSaveRecoveredData(*m_pCore))
        return;
    const QString start = QFileInfo(QFile::decodeName(QByteArray::fromStdString(m_pCore->Options().filePath))).path();
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Save VBA Modules"), start);
    // An empty result means the user cancelled the folder dialog.
    if (folder.isEmpty())
        return;
    std::string message;
    SaveVbaModules(*m_pCore, QFile::encodeName(folder).toStdString(), message);
    // Run on the UI thread, MessageBox calls straight through OnUi without queuing.
    MessageBox(Utf8ToU16(message), MsgButtons::Ok, MsgIcon::Information);
    UpdateCommandUi();
}

void CMainFrame::UpdateCommandUi()
{
    // With no core, Stop and both saves end up disabled.
    const bool running = m_pCore != nullptr && m_pCore->IsRunning() != 0;
    if (m_pRibbon->StopButton()->isEnabled() != running)
        m_pRibbon->StopButton()->setEnabled(running);
    const bool canSave = m_pCore != nullptr && CanSaveRecoveredData(*m_pCore);
    if (m_pRibbon->SaveDataAction()->isEnabled() != canSave)
        m_pRibbon->SaveDataAction()->setEnabled(canSave);
    if (m_pRibbon->SaveVbaAction()->isEnabled() != canSave)
        m_pRibbon->SaveVbaAction()->setEnabled(canSave);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // The frame's own close processing never runs: quitting ends the event loop instead.
    event->ignore();
    m_pCore->OnClose();
    UpdateCommandUi();
}

// ---------------------------------------------------------------------------------------------
// Blocking hand-over

bool CMainFrame::OnUiThread() const { return QThread::currentThread() == thread(); }

template <class F>
auto CMainFrame::OnUi(F&& f) -> std::invoke_result_t<F&>
{
    using Result = std::invoke_result_t<F&>;
    // On the UI thread the call runs directly, because a blocking queued call to one's own thread
    // would deadlock.
    if (OnUiThread())
        return f();
    if constexpr (std::is_void_v<Result>) {
        // The caller is blocked until the lambda has run, so capturing f and the result by
        // reference is sound. The UI thread must be processing events, which WaitForWorker does
        // while it waits.
        QMetaObject::invokeMethod(this, [&f] { f(); }, Qt::BlockingQueuedConnection);
    } else {
        // A non-void result must be default-constructible and assignable, because it is built here
        // and filled on the UI thread.
        Result result{};
        QMetaObject::invokeMethod(this, [&f, &result] { result = f(); }, Qt::BlockingQueuedConnection);
        return result;
    }
}

// ---------------------------------------------------------------------------------------------
// Tree

TreeItem CMainFrame::TreeInsertFirst(TreeItem parent, const std::u16string& text)
{
    // Each tree method converts its arguments and makes its tree call inside OnUi, and returns
    // what the tree returns to the caller's thread.
    return OnUi([&] { return m_pTree->InsertFirst(parent, ToQ(text)); });
}

TreeItem CMainFrame::TreeInsertLast(TreeItem parent, const std::u16string& text)
{
    return OnUi([&] { return m_pTree->InsertLast(parent, ToQ(text)); });
}

void CMainFrame::TreeSetTag(TreeItem item, const TreeNodeData& tag)
{
    OnUi([&] { m_pTree->SetTag(item, tag); });
}

std::optional<TreeNodeData> CMainFrame::TreeGetTag(TreeItem item)
{
    return OnUi([&] { return m_pTree->Tag(item); });
}

void CMainFrame::TreeClearTag(TreeItem item)
{
    OnUi([&] { m_pTree->ClearTag(item); });
}

void CMainFrame::TreeSetCheck(TreeItem item, bool checked)
{
    OnUi([&] { m_pTree->SetCheck(item, checked); });
}

bool CMainFrame::TreeGetCheck(TreeItem item)
{
    return OnUi([&] { return m_pTree->IsChecked(item); });
}

void CMainFrame::TreeExpand(TreeItem item)
{
    OnUi([&] { m_pTree->Expand(item); });
}

void CMainFrame::TreeSelect(TreeItem item)
{
    OnUi([&] { m_pTree->Select(item); });
}

void CMainFrame::TreeDeleteAll()
{
    OnUi([&] { m_pTree->DeleteAll(); });
}

std::u16string CMainFrame::TreeGetText(TreeItem item)
{
    return OnUi([&] { return FromQ(m_pTree->Text(item)); });
}

TreeItem CMainFrame::TreeGetParent(TreeItem item)
{
    return OnUi([&] { return m_pTree->Parent(item); });
}

std::vector<TreeItem> CMainFrame::TreeGetChildren(TreeItem parent)
{
    return OnUi([&] { return m_pTree->Children(parent); });
}

// ---------------------------------------------------------------------------------------------
// Record list and query text

void CMainFrame::RecordInsertColumn(int index, const std::u16string& heading, int width)
{
    OnUi([&] {
        const int at = m_pRecordModel->InsertColumn(index, ToQ(heading));
        // The width goes to the position the model reports, which need not be the index that was
        // asked for.
        m_pRecordGrid->setColumnWidth(at, width);
    });
}

void CMainFrame::RecordDeleteColumn(int index)
{
    OnUi([&] { m_pRecordModel->DeleteColumn(index); });
}

int CMainFrame::RecordColumnCount()
{
    return OnUi([&] { return m_pRecordModel->columnCount(); });
}

void CMainFrame::RecordAppendLines(CRecordLines&& lines)
{
    OnUi([&] {
        // The count is taken before appending, so OnRecordsAppended gets the first new line's
        // stored index. Example: with 100 lines stored, appending 50 passes 100.
        const size_t before = m_pRecordModel->StoredLineCount();
        m_pRecordModel->AppendLines(std::move(lines));
        OnRecordsAppended(before);
    });
}

void CMainFrame::RecordAppendRows(CRecordRows&& rows)
{
    OnUi([&] {
        const size_t before = m_pRecordModel->StoredLineCount();
        m_pRecordModel->AppendRows(std::move(rows));
        OnRecordsAppended(before);
    });
}

void CMainFrame::RecordDeleteAllLines()
{
    OnUi([&] { m_pRecordModel->DeleteAllLines(); });
}

size_t CMainFrame::RecordLineCount()
{
    return OnUi([&] { return m_pRecordModel->StoredLineCount(); });
}

std::u16string CMainFrame::RecordGetCell(size_t line, int column)
{
    // The cell is copied into an owning string on the UI thread, so the caller keeps nothing that
    // points into the model.
    return OnUi([&] { return std::u16string(m_pRecordModel->StoredCell(line, column)); });
}

void CMainFrame::ShowRecordList(bool listVisible)
{
    OnUi([&] {
        m_pRecordPane->setCurrentWidget(listVisible ? m_pRecordGridPane
                                                    : static_cast<QWidget*>(m_pQueryText));
    });
}

void CMainFrame::ShowSourceText(const std::u16string& text, size_t lines)
{
    OnUi([&] {
        // The unconverted text is kept in m_strQueryText.
        m_strQueryText = text;
        // Source text is shown in the system's fixed-width font with no wrapping. SetQueryText
        // restores the pane font and wrapping.
        m_pQueryText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        m_pQueryText->setLineWrapMode(QPlainTextEdit::NoWrap);
        m_pQueryText->setPlainText(ToQ(text));
        m_pRecordPane->setCurrentWidget(m_pQueryText);
        statusBar()->showMessage(lines == 1 ? QStringLiteral("1 line") : QStringLiteral("%1 lines").arg(lines));
    });
}

void CMainFrame::SetQueryText(const std::u16string& text)
{
    OnUi([&] {
        // Query text: the pane's own font and wrapping again, and no line count.
        m_pQueryText->setFont(PaneFont(false));
        m_pQueryText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        statusBar()->clearMessage();
        m_strQueryText = text;
        QString shown = ToQ(text);
        // Only the shown copy has its CRLF pairs turned into single line breaks. m_strQueryText
        // keeps the text as it was given.
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        m_pQueryText->setPlainText(shown);
    });
}

// ---------------------------------------------------------------------------------------------
// Log, caption, progress

void CMainFrame::LogAppend(const std::u16string& line)
{
    OnUi([&] { m_pLogList->addItem(ToQ(line)); });  // the view is not scrolled to it
}

void CMainFrame::LogClear()
{
    OnUi([&] { m_pLogList->clear(); });
}

std::vector<std::u16string> CMainFrame::LogLines()
{
    // The list's texts are copied on the UI thread, since only that thread may touch the widget.
    return OnUi([&] {
        std::vector<std::u16string> lines;
        lines.reserve(static_cast<size_t>(m_pLogList->count()));
        for (int i = 0; i < m_pLogList->count(); ++i)
            lines.push_back(FromQ(m_pLogList->item(i)->text()));
        return lines;
    });
}

void CMainFrame::ShowCaption(const std::u16string& text)
{
    OnUi([&] {
        // m_strBaseCaption keeps the text as set.
        m_strBaseCaption = ToQ(text);
        m_pCaption->setText(m_strBaseCaption);
    });
}

void CMainFrame::ProgressShow(bool visible)
{
    OnUi([&] {
        m_pProgress->setVisible(visible);
        // Showing or hiding progress marks work starting or ending, so the command states are
        // refreshed with it.
        UpdateCommandUi();
    });
}

void CMainFrame::ProgressSetRange(int64_t lower, int64_t upper)
{
    OnUi([&] { ApplyProgressRange(lower, upper); });
}

void CMainFrame::ProgressSetPos(int64_t pos)
{
    if (OnUiThread()) {
        ApplyProgressPos(pos);
        return;
    }
    // Coalesced: only the latest position of a worker is shown. The queued call keeps its
    // place among the worker's blocking calls, so range and position still apply in order.
    m_nPendingProgressPos.store(pos);
    // exchange returns the flag's old value, so only the first position after a delivery queues a
    // call. Example: positions 10, 20 and 30 stored before the UI runs give one call, which shows
    // 30.
    if (!m_bProgressPosQueued.exchange(true)) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The flag is cleared before the position is read. A position stored after the
                // read then finds the flag clear and queues another call, so the last one is never
                // lost.
                m_bProgressPosQueued.store(false);
                ApplyProgressPos(m_nPendingProgressPos.load());
            },
            Qt::QueuedConnection);
    }
}

void CMainFrame::ApplyProgressRange(int64_t lower, int64_t upper)
{
    m_nProgressLower = lower;
    const int64_t span = upper > lower ? upper - lower : 0;
    m_nProgressScale = 1;
    // The scale doubles until the span fits in an int. Example: lower 0 and upper 5,000,000,000
    // give scale 4, so the range is 0 to 1,250,000,000.
    while (span / m_nProgressScale > INT_MAX)
        m_nProgressScale *= 2;
    // An empty range would turn the bar into a busy indicator; it shows as an empty bar.
    m_pProgress->setRange(0, span > 0 ? static_cast<int>(span / m_nProgressScale) : 1);
}

void CMainFrame::ApplyProgressPos(int64_t pos)
{
    // The position is taken relative to the range's start and divided by the same scale. Positions
    // outside the range are clamped, so they show as an empty or full bar. Example: with the scale
    // of 4 above, position 2,000,000,000 shows as 500,000,000.
    const int64_t value = (pos - m_nProgressLower) / m_nProgressScale;
    m_pProgress->setValue(static_cast<int>(std::clamp<int64_t>(value, m_pProgress->minimum(), m_pProgress->maximum())));
}

// ---------------------------------------------------------------------------------------------
// Messages and dialogs

QWidget* CMainFrame::MessageOwner()
{
    // When a dialog is open, a message goes on top of it rather than behind it.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return this;
}

MsgResult CMainFrame::MessageBox(const std::u16string& text, MsgButtons buttons, MsgIcon icon)
{
    return OnUi([&] {
        const MsgResult result = AppServices::ShowMessage(MessageOwner(), ToQ(text), buttons, icon);
        UpdateCommandUi();
        return result;
    });
}

bool CMainFrame::RunScanOptionsDialog()
{
    return OnUi([&] {
        // Defaults are restored each time, so earlier choices do not carry over; the path is set
        // only during OpenWithPath.
        m_pScanDialog->RestoreDefaults();
        if (!m_strInitialPath.isEmpty())
            m_pScanDialog->SetPath(m_strInitialPath);
        return m_pScanDialog->exec() == QDialog::Accepted;
    });
}

std::string CMainFrame::AskSaveLogPath()
{
    // The chosen path is encoded in the local file-name encoding for the caller.
    return OnUi([&] { return QFile::encodeName(AppServices::AskSaveLogPath(this)).toStdString(); });
}

void CMainFrame::OpenHelpPage()
{
    OnUi([&] { AppServices::OpenUrl(AppServices::HelpPageUrl()); });
}

// ---------------------------------------------------------------------------------------------
// Workers and quitting

void CMainFrame::StartWorker(std::function<void()> work)
{
    // A call from another thread starts the worker from the UI thread. The function is moved
    // inside the blocking call, while the caller's frame still holds it.
    if (!OnUiThread()) {
        OnUi([&] { StartWorker(std::move(work)); });
        return;
    }
    WaitForWorker();  // one worker at a time; the previous one has returned or is returning
    JoinWorker();
    // The flag is cleared before the thread starts, so WaitForWorker sees the new worker as
    // running from the first instant.
    m_bWorkerDone.store(false);
    m_worker = std::thread([this, work = std::move(work)] {
        work();
        // The flag is set before the call is posted, so both WaitForWorker, woken by the post, and
        // OnWorkerFinished find it set.
        m_bWorkerDone.store(true);
        QMetaObject::invokeMethod(this, [this] { OnWorkerFinished(); }, Qt::QueuedConnection);
    });
    UpdateCommandUi();
}

void CMainFrame::OnWorkerFinished()
{
    // A posted call can arrive after StartWorker has already joined this worker and started
    // another whose flag is still false. The check keeps that newer worker from being joined
    // early.
    if (m_bWorkerDone.load())
        JoinWorker();
    UpdateCommandUi();
}

void CMainFrame::JoinWorker()
{
    // Only a worker that has returned from its work is joined, so the join never waits for a
    // worker that waits for this thread.
    if (m_worker.joinable() && m_bWorkerDone.load())
        m_worker.join();
}

void CMainFrame::WaitForWorker()
{
    // The worker posts a call when it ends, which wakes this loop.
    while (m_worker.joinable() && !m_bWorkerDone.load())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void CMainFrame::RequestQuit(int exitCode)
{
    OnUi([&] {
        m_exitCode = exitCode;
        // The window layout is saved before the loop ends. exit ends the event loop with the code
        // stored here.
        SaveWindowLayout();
        QCoreApplication::exit(exitCode);
    });
}
