#pragma once
// The main window: the ribbon with its caption bar, the "Folder List" tree pane, the log pane,
// the record pane (the grid and the read-only query text sharing one place) and the status bar
// with its progress bar. It owns the frame core and is the core's user interface.
//
// Workers reach the window only through blocking hand-over: an IFrameUi call made on a worker
// thread runs on the user-interface thread while the worker waits. Progress positions are
// coalesced (the latest position wins), so a long scan does not queue one repaint per page.

#include <QMainWindow>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "catalog/FrameCore.h"
#include "catalog/FrameUi.h"

class CFolderTree;
class CGridBar;
class CGridBrowser;
class CStatusInfo;
class CStructureView;
class CDetailsPane;
class QModelIndex;
class CFindAllDialog;
struct TableSearchHit;
class QTabWidget;
class CRecordGrid;
class CRecordModel;
class CRibbonBar;
class CSaveDataDialog;
class CScanOptionsDialog;
class QDockWidget;
class QLabel;
class QMimeData;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QStackedWidget;
class QTableView;
class QTimer;
class QMenu;

class CMainFrame : public QMainWindow, public IFrameUi {
    Q_OBJECT
public:
    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    CFrameCore& Core() { return *m_pCore; }

    // ---- commands ----
    void OnOpenCommand();
    void OnStopCommand();
    void OnLogCommand();
    void OnHelpCommand();
    void OnAboutCommand();
    // "Save Recovered Data..." of the application menu: the dialog, then the save on the worker.
    void OnSaveDataCommand();
    // "Save VBA Modules...": a folder chooser, then the modules in `pagelens-cli vba`'s layout.
    void OnSaveVbaCommand();
    // The Open command with the scan options dialog's path filled in (start-up with a file).
    void OpenWithPath(const QString& path);
    // A database file dropped on the window: the Open command with its path (not while work runs).
    // The path of the one local .mdb or .accdb file that `data` carries, else the empty text.
    static QString DroppedDatabasePath(const QMimeData* data);
    // Puts back the size, position and pane layout kept by the last run; false when none was kept.
    bool RestoreWindowLayout();
    void SaveWindowLayout() const;
    // Stop is enabled exactly while the core's running flag is set; saving after a scan while
    // no work runs.
    void UpdateCommandUi();
    // Installs the visual style and stores its number as "ApplicationLook".
    void ApplyApplicationLook(int look);
    int ApplicationLook() const { return m_nApplicationLook; }

    // Runs the user-interface thread's events until no worker thread is left.
    void WaitForWorker();
    bool HasWorker() const { return m_worker.joinable() && !m_bWorkerDone.load(); }
    // The exit code asked for by closing, once it was asked.
    std::optional<int> ExitCode() const { return m_exitCode; }

    // ---- parts, for the start-up driver and the tests ----
    CRibbonBar* Ribbon() const { return m_pRibbon; }
    QLabel* CaptionBar() const { return m_pCaption; }
    CFolderTree* Tree() const { return m_pTree; }
    QDockWidget* FolderPane() const { return m_pFolderPane; }
    QDockWidget* LogPane() const { return m_pLogPane; }
    QListWidget* LogList() const { return m_pLogList; }
    QStackedWidget* RecordPane() const { return m_pRecordPane; }
    CRecordGrid* RecordGrid() const { return m_pRecordGrid; }
    // The pane that shows the grid and its line bar.
    QWidget* RecordGridPane() const { return m_pRecordGridPane; }
    CRecordModel* RecordModel() const { return m_pRecordModel; }
    QPlainTextEdit* QueryTextBox() const { return m_pQueryText; }
    QLabel* StatusPane() const { return m_pStatusPane; }
    QProgressBar* ProgressBar() const { return m_pProgress; }
    CScanOptionsDialog* ScanOptionsDialog() const { return m_pScanDialog; }
    // The save dialog while it is shown, else null.
    CSaveDataDialog* SaveDataDialog() const { return m_pSaveDialog; }
    // The query text as handed over (the text box shows it with plain line breaks).
    const std::u16string& QueryText() const { return m_strQueryText; }

    // ---- browsing the data (MainFrameBrowse.cpp) ----
    CGridBrowser* GridBrowser() const { return m_pBrowser; }
    CGridBar* GridBar() const { return m_pGridBar; }
    CStatusInfo* StatusInfo() const { return m_pStatusInfo; }
    // The tabs of the centre: the records (or a query's text) and the "Structure" of the item.
    QTabWidget* CentreTabs() const { return m_pCentreTabs; }
    CStructureView* StructureView() const { return m_pStructure; }
    // Shows the structure of a tree item (a table, a query, or an index under a table).
    void ShowStructureOf(TreeItem item);
    // "Find in All Tables" (Ctrl+Shift+F): shows its window, made at the first call.
    CFindAllDialog* OnFindAllCommand();
    // Loads the table of a hit when another one is shown, then selects the hit's cell.
    bool ShowSearchHit(const TableSearchHit& hit);
    // Loads a table or shows a query of the tree, as a click on its label does.
    void LoadTreeItem(TreeItem item);
    // F5: the current tree item again.
    void ReloadCurrentItem();
    // "Save Table As...": the lines shown (filter and sort applied) as CSV, TSV or JSON.
    void OnSaveTableCommand();
    // Writes the lines shown to `path` in the format its suffix names (.tsv, .json, else CSV);
    // false with the reason in `error` when it cannot.
    bool SaveShownTable(const QString& path, QString* error = nullptr);
    // Replaces the file dialog of "Save Table As..." (tests): gets the table's name, answers
    // the path or the empty text.
    static std::function<QString(const QString& table)>& SaveTablePathHook();
    // The recent files of the application menu, newest first (at most eight).
    static QStringList RecentFiles();
    static void AddRecentFile(const QString& path);
    // Opens a recent file: the scan options dialog prefilled, or, for a file that is gone, a note
    // and the file dropped from the list.
    void OpenRecentFile(const QString& path);
    // The context menus (the caller shows and deletes them).
    QMenu* MakeGridMenu(const QPoint& at);
    QMenu* MakeTreeMenu(TreeItem item);
    QMenu* MakeQueryTextMenu();
    // The "Folder List" loads the item that the arrow keys rest on for 300 ms (a setting).
    static bool DelayedTreeLoad();

    // ---- the details pane (MainFrameDetails.cpp) ----
    CDetailsPane* DetailsPane() const { return m_pDetailsPane; }
    // Shows the cell of the grid in the details pane (visible or not); `then` runs once its
    // content is there. False when the cell is not one of the grid's.
    bool ShowCellDetails(const QModelIndex& cell, std::function<void()> then = {});
    // Whether a cell of the grid is of an OLE or an attachment column (files to save). Reads the
    // file's complex columns at the first call after a scan.
    bool IsFileCell(const QModelIndex& cell) const;

    // The docks and bars offer no menu of their own.
    QMenu* createPopupMenu() override { return nullptr; }

    // ---- IFrameUi ----
    TreeItem TreeInsertFirst(TreeItem parent, const std::u16string& text) override;
    TreeItem TreeInsertLast(TreeItem parent, const std::u16string& text) override;
    void ShowSourceText(const std::u16string& text, size_t lines) override;
    void TreeSetTag(TreeItem item, const TreeNodeData& tag) override;
    std::optional<TreeNodeData> TreeGetTag(TreeItem item) override;
    void TreeClearTag(TreeItem item) override;
    void TreeSetCheck(TreeItem item, bool checked) override;
    bool TreeGetCheck(TreeItem item) override;
    void TreeExpand(TreeItem item) override;
    void TreeSelect(TreeItem item) override;
    void TreeDeleteAll() override;
    std::u16string TreeGetText(TreeItem item) override;
    TreeItem TreeGetParent(TreeItem item) override;
    std::vector<TreeItem> TreeGetChildren(TreeItem parent) override;

    void RecordInsertColumn(int index, const std::u16string& heading, int width) override;
    void RecordDeleteColumn(int index) override;
    int RecordColumnCount() override;
    void RecordAppendLines(CRecordLines&& lines) override;
    bool RecordTakesRowPlaces() override { return true; }
    void RecordAppendRows(CRecordRows&& rows) override;
    void RecordDeleteAllLines() override;
    size_t RecordLineCount() override;
    std::u16string RecordGetCell(size_t line, int column) override;

    void ShowRecordList(bool listVisible) override;
    void SetQueryText(const std::u16string& text) override;

    void LogAppend(const std::u16string& line) override;
    void LogClear() override;
    std::vector<std::u16string> LogLines() override;

    void ShowCaption(const std::u16string& text) override;
    void ProgressShow(bool visible) override;
    void ProgressSetRange(int64_t lower, int64_t upper) override;
    void ProgressSetPos(int64_t pos) override;

    MsgResult MessageBox(const std::u16string& text, MsgButtons buttons, MsgIcon icon) override;
    bool RunScanOptionsDialog() override;
    std::string AskSaveLogPath() override;
    void OpenHelpPage() override;

    void StartWorker(std::function<void()> work) override;
    void RequestQuit(int exitCode) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void BuildBrowsing();
    void BuildDetailsPane();
    // The details pane's save commands for an OLE or attachment cell, in the grid's menu.
    void AddDetailsCommands(QMenu* menu, const QModelIndex& cell);
    void RefillRecentMenu();
    void OnRecordsAppended(size_t before);
    void ShowFilterCaption();
    void BuildRibbonAndCaption();
    void BuildStatusBar();
    void BuildPanes();
    void BuildRecordPane();
    bool OnUiThread() const;
    // Runs f on the user-interface thread and returns its result; a worker waits meanwhile.
    template <class F>
    auto OnUi(F&& f) -> std::invoke_result_t<F&>;
    void ApplyProgressRange(int64_t lower, int64_t upper);
    void ApplyProgressPos(int64_t pos);
    void OnWorkerFinished();
    void JoinWorker();
    QWidget* MessageOwner();

    std::unique_ptr<CFrameCore> m_pCore;
    CRibbonBar* m_pRibbon = nullptr;
    QLabel* m_pCaption = nullptr;
    CFolderTree* m_pTree = nullptr;
    QDockWidget* m_pFolderPane = nullptr;
    QDockWidget* m_pLogPane = nullptr;
    QListWidget* m_pLogList = nullptr;
    QStackedWidget* m_pRecordPane = nullptr;
    CRecordGrid* m_pRecordGrid = nullptr;
    QWidget* m_pRecordGridPane = nullptr;
    CRecordModel* m_pRecordModel = nullptr;
    QPlainTextEdit* m_pQueryText = nullptr;
    QLabel* m_pStatusPane = nullptr;
    QProgressBar* m_pProgress = nullptr;
    CScanOptionsDialog* m_pScanDialog = nullptr;
    CSaveDataDialog* m_pSaveDialog = nullptr;
    QTimer* m_pCommandTimer = nullptr;
    CGridBrowser* m_pBrowser = nullptr;
    CGridBar* m_pGridBar = nullptr;
    CStatusInfo* m_pStatusInfo = nullptr;
    QTabWidget* m_pCentreTabs = nullptr;
    CStructureView* m_pStructure = nullptr;
    CFindAllDialog* m_pFindAll = nullptr;
    CDetailsPane* m_pDetailsPane = nullptr;
    QTimer* m_pDetailsTimer = nullptr;  // follows the current cell once it rests
    QTimer* m_pTreeLoadTimer = nullptr;
    TreeItem m_lastLoadedItem = 0;
    QString m_strBaseCaption;  // the caption that the core showed last

    QString m_strInitialPath;  // path for the next showing of the scan options dialog
    std::u16string m_strQueryText;
    int m_nApplicationLook = 0;
    std::optional<int> m_exitCode;

    // Progress bar: the range as given and the divisor that fits it into the bar's int range.
    int64_t m_nProgressLower = 0;
    int64_t m_nProgressScale = 1;
    std::atomic<int64_t> m_nPendingProgressPos{0};
    std::atomic<bool> m_bProgressPosQueued{false};

    std::thread m_worker;
    std::atomic<bool> m_bWorkerDone{true};
};
