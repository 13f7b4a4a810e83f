#pragma once
// The main frame without its widgets: the scan run and its worker, the record loading, the
// log, the commands and the catalog interpretation that fills the "Folder List" tree. The
// desktop frame and the command-line front end both drive it; it reaches the user interface
// only through IFrameUi, and the reader reaches it through IReaderLink.

#include <atomic>
#include <functional>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "catalog/FrameUi.h"
#include "reader/MdbParent.h"
#include "reader/ReaderLink.h"
#include "reader/SelectReader.h"
#include "catalog/ScanOptions.h"
#include "catalog/ScanResult.h"
#include "catalog/ScanSelection.h"
#include "reader/StorageTree.h"
#include "catalog/ComplexColumns.h"
#include "reader/DataValue.h"
#include "vba/VbaProject.h"

// One table of the table list as the listing builds it: its table-definition page, its name
// as listed and whether its catalog row is deleted.
struct TableEntry {
    int32_t id = 0;
    std::u16string name;
    bool deleted = false;
    std::u16string catalogName;  // the name the catalog row gives, before the list's renames
};

// Message texts of the frame.
extern const char16_t* const MSG_STOP_RUNNING_FIRST;      // "Please stop the running process to continue the next process."
extern const char16_t* const MSG_SELECT_CORRUPT_FILE;     // "Please select corrupt file to continue repair process."
extern const char16_t* const MSG_SCAN_COMPLETED;          // "Scanning process completed for the selected file."
extern const char16_t* const MSG_CONFIRM_STOP;            // "Are you sure to stop the running process?"
extern const char16_t* const MSG_SELECT_FILE_TO_RECOVER;  // "Please select file to recover data."
extern const char16_t* const MSG_INVALID_LOG_PATH;        // "Please select valid path to save log file."
extern const char16_t* const MSG_LOG_SAVED;               // "Log for recovery process has been saved."
extern const char16_t* const MSG_STOP_BEFORE_CLOSE;       // "Please stop the running process to close the application."
extern const char16_t* const MSG_CONFIRM_CLOSE;           // "Do you want to close the application?"
extern const char16_t* const MSG_APPLICATION_CLOSED;      // "Application has been closed."
// A Standard Mode run that found no table because the object catalog could not be read;
// `definitions`: the table definitions that Advanced Mode lists.
std::u16string CatalogUnreadableMessage(size_t definitions);
// A Standard Mode run whose page scan found `definitions` table definitions holding rows
// that the object catalog, as far as it could be read, does not name.
std::u16string UnlistedDefinitionsMessage(size_t definitions);

class CTableListBuilder;

class CFrameCore : public IReaderLink {
public:
    explicit CFrameCore(IFrameUi& ui);
    ~CFrameCore() override;
    CFrameCore(const CFrameCore&) = delete;
    CFrameCore& operator=(const CFrameCore&) = delete;

    // ---- the reader's link ----
    // Handles the frame messages WM_PROGRESS_SETPOS, WM_PROGRESS_RESET, WM_SHOW_CAPTION and
    // WM_APPEND_LOG (the last two take m_strCaption and m_strLogLine), and the tree's
    // WM_TREE_ITEM_CLICKED.
    void SendFrameMessage(unsigned message, uint64_t wParam, int64_t lParam) override;
    bool IsStopRequested() const override { return m_bStopRequested.load(std::memory_order_relaxed); }
    void RequestStop() { m_bStopRequested.store(true); }
    void ClearStopRequest() { m_bStopRequested.store(false); }

    // ---- run state ----
    int IsRunning() const { return m_nRunning.load(); }
    void SetRunning(int running) { m_nRunning.store(running); }
    // The running flag, or a stopped worker that has not returned yet.
    bool IsBusy() const { return IsRunning() != 0 || m_bWorkerAlive.load(); }

    // ---- what the core holds ----
    IFrameUi& Ui() { return m_ui; }
    MdbParent* Reader() const { return m_pReader.get(); }
    // Replaces the reader (tests and harnesses that wrap the one a scan made).
    void SetReader(std::unique_ptr<MdbParent> reader) { m_pReader = std::move(reader); }
    ScanOptions& Options() { return m_options; }
    const ScanOptions& Options() const { return m_options; }
    // What the last scan found; the tree is drawn from it.
    const CScanResult& Result() const { return m_result; }
    // The result for the listing steps' tests, which run one step on parts filled by hand.
    CScanResult& EditResult() { return m_result; }
    // The lock taken on the database file: the viewer's exclusive one unless a front end that
    // only reads asks for a shared one before the scan options are accepted.
    void SetFileLock(CReadOnlyFile::Lock lock) { m_fileLock = lock; }
    CReadOnlyFile::Lock FileLock() const { return m_fileLock; }
    // Tree roots of the current run (0 when absent).
    TreeItem TablesRoot() const { return m_tablesRoot; }
    TreeItem QueriesRoot() const { return m_queriesRoot; }
    TreeItem RelationshipsRoot() const { return m_relationshipsRoot; }
    // The tables, queries and relationships whose items are ticked in the tree (a relationship
    // when every item of its column pairs is), by their listed names.
    ScanSelection TickedSelection();
    // For a tree made by hand (tests): the roots that the next clicks and listing steps use.
    void SetTreeRoots(TreeItem tables, TreeItem queries = 0, TreeItem relationships = 0)
    {
        m_tablesRoot = tables;
        m_queriesRoot = queries;
        m_relationshipsRoot = relationships;
    }

    // ---- commands (user-interface thread) ----
    void OnOpen();
    void OnStop();
    enum class SaveLogResult { Saved, Busy, NothingScanned, InvalidPath };
    SaveLogResult OnSaveLog();
    // True when the application quits.
    bool OnClose();
    // A left click on an item's label; 1 when it did its work, 0 otherwise.
    int OnTreeItemClicked(TreeItem item);

    // ---- the scan options dialog's OK button ----
    // PasswordNeeded and WrongPassword: the file is encrypted with a password and none, or
    // not its own, was given; nothing was changed and no message shown (the front end asks).
    enum class AcceptResult { Accepted, InvalidPath, FileInUse, DetectionFailed, PasswordNeeded, WrongPassword };
    struct AcceptOutcome {
        AcceptResult result = AcceptResult::Accepted;
        std::u16string message;  // what the dialog showed when it refused; empty when accepted
        bool Accepted() const { return result == AcceptResult::Accepted; }
        bool operator==(AcceptResult other) const { return result == other; }
    };
    // Checks the path and the exclusive open, replaces the reader and fills the options; shows
    // the dialog's messages itself. `password` (null: none given) opens a file encrypted with
    // one; it is used to derive the keys and not kept.
    AcceptOutcome AcceptScanOptions(const std::string& path, int modeIndex, int versionChoice, bool showSystemTables,
                                    bool showDeletedRecords, const CSecretString* password = nullptr);

    // ---- log ----
    void AppendLog(const std::u16string& line);
    // Writes the log file: UTF-16LE after its byte-order mark, the header line, then every line.
    static bool WriteLogFile(const std::string& path, const std::vector<std::u16string>& lines);

    // ---- workers ----
    // Hands `work` to the user interface as the one worker; IsBusy holds until it returns.
    void StartWorkerTask(std::function<void()> work);
    int ScanWorker();
    int RecordLoadWorker();

    // ---- loading one table's rows: the record list, the command line and the save ----
    // What a load tells its caller once the definition is parsed, before the first row.
    struct TableColumns {
        bool definitionRead = false;           // the page held a readable table definition
        int columnCount = 0;                   // the definition's columns: cells of a row
        int tableColumns = 0;                  // those the grid shows (at most kMaxRecordColumns)
        std::vector<std::u16string> headings;  // the grid's headings: the shown columns, then "Status"
        std::vector<uint8_t> types;            // type codes of the shown columns that the definition holds
        bool statusColumn = false;             // deleted and orphaned rows are listed, marked in "Status"
    };
    // What a row visitor decides: the row takes a line, takes none, or the load ends here.
    enum class RowVerdict { Listed, Skipped, Stop };
    struct TableLoad {
        int32_t page = 0;
        bool includeDeleted = false;  // deleted and orphaned rows too
        // The table's name for the log line that counts the rows left out because they do
        // not fit the table's definition (none without a name).
        std::u16string name;
        // Runs once the definition is parsed, before its columns are taken (the query catalog
        // puts its known layout in place of one that cannot be read).
        std::function<void()> adjustDefinition;
        // Before the rows; false ends the load with no row read.
        std::function<bool(const TableColumns&)> begin;
        // One of the two row forms: the row's cells as GetRow gives them, or where the row
        // lies on the current data page (the visitor reads it itself).
        std::function<RowVerdict(RowCells& cells, int32_t page, int slot, RowStatus status)> cells;
        std::function<RowVerdict(const RowPlace& place, int32_t page, int slot, RowStatus status)> place;
        // Runs after the rows of the first data page, before the row total is taken for the
        // progress bar (so that the first lines need not wait for the count).
        std::function<void()> firstPageDone;
    };
    // Parses the table's definition (the reader's current one from then on) and walks its rows
    // page by page and slot by slot, with the progress bar, while the running flag is set and
    // no visitor said Stop. Returns the number of rows listed; -1 when there is no reader or
    // the page lies outside the file (nothing is done then).
    int64_t LoadTable(const TableLoad& load);
    // "NAME Table is scanning" and "NAME[n] records found.", the log lines around a load.
    void LogTableLoadStart(const std::u16string& name);
    void LogRecordsFound(const std::u16string& name, uint64_t count);
    // Maximum number of table columns that the record list shows.
    static constexpr int kMaxRecordColumns = 256;
    void ClearRecordList(int count);
    // The current table's column count, by the run's file version.
    int CurrentColumnCount() const;
    int32_t CurrentTablePage() const { return m_nCurrentTablePage; }
    // Makes `page` the reader's current table again (after a save walked the others).
    void RestoreCurrentTable(int32_t page);

    // ---- saved queries ----
    // Rebuilds the SQL of one saved query and shows it (user-interface thread).
    std::u16string ShowQuerySql(const std::vector<QueryRow>& rows, int32_t objectId);
    std::u16string BuildQuerySql();
    std::u16string BuildFromClause(int32_t queryType);

    // ---- helpers for senders ----
    void ShowCaption(const std::u16string& text);  // m_strCaption + WM_SHOW_CAPTION
    void SendLogLine(const std::u16string& line);  // m_strLogLine + WM_APPEND_LOG

    // ---- catalog interpretation: the scan worker's listing steps, run one by one by it and
    // by the tests; each fills its part of the scan result and draws it into the tree ----
    bool SearchTableCatalog(int unused);
    bool ListTables(int build);
    bool ListScannedTables(int build);
    void ListQueries();
    void LoadQueryDefinitions();
    // Lists the deleted saved queries whose definition rows remain, after the live ones,
    // with " (deleted)" after their names (only when deleted records are shown).
    void ListDeletedQueries();
    void ListRelationships();
    // Lists the forms, reports, macros and modules of the object catalog and draws their
    // groups; notes the system tables that hold the VBA project.
    void ListObjects();
    // The VBA project of the scanned file, read at the first call after a scan (on the caller's
    // thread, while no worker runs) and kept until the next scan.
    const VbaProject& FileVbaProject();
    // The complex columns (attachments, multi-value fields, version histories) that
    // MSysComplexColumns links to their flat tables, read at the first call after a scan (on
    // the caller's thread, while no worker runs) and kept until the next scan.
    const std::vector<ComplexColumnLink>& FileComplexColumns();
    // The scan log's line for a complex column whose flat table is of no known kind.
    std::u16string UnknownComplexKindLine(const ComplexColumnLink& link) const;
    // The definition page of the live table `name` that the object catalog lists; 0 when none.
    int32_t CatalogTablePage(std::u16string_view name);
    // Walks the live rows of a complex column's flat table, each as the values of its columns
    // with the owning row's key; `visit` returns false to end the walk. Makes the flat table
    // the reader's current one. Returns the rows visited.
    int64_t WalkFlatRows(const ComplexColumnLink& link,
                         const std::function<bool(int32_t key, std::vector<DataValue>& values)>& visit);
    // The source of the module of a clicked form, report or module: its text and line count;
    // a module without stored source shows why. 0 when the object has no module.
    int ShowObjectSource(const TreeNodeData& tag);

    // The listing steps' working state.
    uint8_t m_nRunFileVersion = 0;
    std::vector<TableEntry> m_tableList;
    // Table rows of the object catalog that are not live (deleted, or on a page that the
    // catalog no longer uses), kept for the listing of deleted tables.
    std::vector<TableEntry> m_deletedTableRows;
    // Every table-definition page that a row of the object catalog names (live or deleted,
    // system tables too) in the current run.
    std::set<int32_t> m_catalogNamedPages;
    int m_nListPosition = -1;  // running position in m_tableList
    std::shared_ptr<std::vector<int32_t>> m_pTdefPageArray;
    std::set<int32_t> m_indexedTablePages;
    int32_t m_nQueryCatalogPage = 0;
    // Saved-query rows of the object catalog that are not live, and the ids of the live ones.
    std::vector<CatalogEntry> m_deletedQueryRows;
    std::set<int32_t> m_liveQueryIds;
    std::map<int32_t, std::vector<QueryRow>> m_attributeLists;
    std::vector<TreeNodeData> m_relationshipTags;
    // Table-definition pages of the system tables that hold the VBA project (0: none):
    // MSysAccessStorage (rows of a storage tree), MSysAccessObjects (a compound file in
    // pieces) and the Access 97 module table.
    int32_t m_nAccessStoragePage = 0;
    int32_t m_nAccessObjectsPage = 0;
    int32_t m_nModules97Page = 0;
    // MSysComplexColumns' table-definition page (0: none).
    int32_t m_nComplexColumnsPage = 0;

private:
    // ---- scan driver and record view helpers ----
    // Marks a worker alive and hands it to the user interface; the mark drops when it returns.
    void StartCoreWorker(int (CFrameCore::*worker)());
    // The log warning for a chosen file version that the header contradicts; empty when
    // the version was detected or agrees with the header.
    static std::u16string VersionWarning(const CReadOnlyFile& probe, int versionChoice, int fileVersion);
    // "Access 97" or "Access(2000-2010)", in double quotes, as the log names the versions.
    static std::u16string VersionLabel(int fileVersion);
    // Releases the tags of the three group roots and of their direct children.
    void ReleaseRootTags();
    // Closes the reader's file when `path` names the very file it holds open.
    void ReleaseReaderHoldOn(const std::string& path);
    // True when the reader holds `path` open.
    bool ReaderHolds(const std::string& path) const;
    // For a file encrypted with a password: the reader that `password` opens, or why there is
    // none (Missing, Wrong). Reads the file without letting go of anything the core holds.
    SelectReaderResult TryPassword(const std::string& path, int versionChoice, const CSecretString* password);
    // The record list's part of a table load: its columns, then its lines (as texts, or as
    // the places of their rows for a list that makes the texts when it shows them).
    bool SetupRecordColumns(const TableColumns& columns);
    int64_t LoadRecordList(TableLoad& load);
    int64_t LoadRecordPlaces(TableLoad& load);
    // Moves a finished batch of lines into the record list and counts them.
    void HandOverLines(CRecordLines& batch, size_t& linesShown);
    void HandOverRows(CRecordRows& batch, size_t& linesShown);
    // The caption of a table while it loads: its name and the lines listed so far.
    void ShowLoadingCaption(size_t linesShown);
    // The page and slot loop of a table load: every slot of every data page of the table
    // while the running flag is set and visitSlot returns true, a slot that repeats an earlier
    // one of its page left out (and logged), with the progress bar.
    void WalkTableSlots(int32_t table, const std::function<bool(int slot, int32_t page)>& visitSlot,
                        const std::function<void()>& firstPageDone = {});

    // ---- drawing the tree from the scan result ----
    void DrawTables();
    // Draws the first `count` queries of the result (those just listed).
    void DrawQueries(size_t count);
    void DrawRelationships();
    void DrawObjects();
    TreeItem InsertCheckedItem(TreeItem parent, const std::u16string& text, const TreeNodeData& tag);
    TreeItem GroupRoot(TreeItem& root, const char16_t* text);

    // ---- the VBA project ----
    // The storage tree that MSysAccessStorage's rows make; false when no root row is found.
    bool ReadAccessStorageRows(StorageNode& root, std::vector<std::string>& log);
    // The compound file that MSysAccessObjects' rows make together, as a storage tree.
    bool ReadAccessObjectsRows(StorageNode& root, std::vector<std::string>& log);

    // ---- listing helpers ----
    // Walks the data pages of a catalog table from `firstOrdinal` on: beginPage runs before the
    // rows of each page (false ends the walk), visitSlot once per row slot.
    void WalkCatalogRows(int32_t table, int64_t firstOrdinal, bool pollStopPerSlot,
                         const std::function<bool()>& beginPage, const std::function<void(int)>& visitSlot);
    // The display text of a row's column; empty for a column the row does not have.
    std::u16string CatalogCellText(int column, RowCells& cells);
    void ReleaseRow(RowCells& cells);
    // id when that page is a table-definition page, else -1; the buffer then holds the walk's page again.
    int32_t CheckTableDefinitionPage(int32_t id);
    // False for a row marked deleted or found on a page that its table no longer uses.
    static bool IsLiveRow(const RowCells& cells);
    // Adds queries, in the order listed, above those of the result, and draws them.
    void AddQueries(std::vector<ScannedQuery> listed);
    // The type of a saved query: the flag of its type row in the query catalog; 0 without one.
    int32_t QueryTypeOf(int32_t id) const;
    // Lists the deleted tables after the live ones, with " (deleted)" after their names.
    void AppendDeletedTables(CTableListBuilder& builder);
    // The table definitions of the last page scan that Advanced Mode lists: every
    // table-definition page but those that go on a definition of another page.
    std::vector<int32_t> ScannedTablePages();
    // How many of those own data pages while no row of the object catalog names them (the
    // catalog itself aside): tables that a damaged catalog lost.
    size_t CountUnlistedDefinitions();
    // Per table-definition page: whether its definition could be read, and its columns.
    using DefinitionsRead = std::unordered_map<int32_t, std::pair<bool, std::vector<ScannedColumn>>>;
    // Reads the definitions of the listed tables (the first kIndexedTableLimit) with their
    // indexes, noting each definition's columns in `read`.
    void CollectIndexes(DefinitionsRead& read);
    // The table list, its definitions' columns and the collected indexes into the result.
    // `definitions`: those read already; the others are read here.
    void PublishTables(DefinitionsRead definitions);
    // The columns of the reader's current table as the grid heads them.
    std::vector<ScannedColumn> CurrentColumns();

    IFrameUi& m_ui;
    std::unique_ptr<MdbParent> m_pReader;
    ScanOptions m_options;
    CScanResult m_result;
    std::atomic<int> m_nRunning{0};
    std::atomic<bool> m_bStopRequested{false};
    std::atomic<bool> m_bWorkerAlive{false};
    std::u16string m_strCaption;
    std::u16string m_strLogLine;
    std::u16string m_strCurrentTable;
    // A warning for the log when the chosen file version is not the one the header names.
    std::u16string m_strVersionWarning;
    // The log line of a file whose header is damaged and whose generation its pages told;
    // empty otherwise.
    std::u16string m_strHeaderNote;
    int32_t m_nCurrentTablePage = 0;
    CReadOnlyFile m_fileProbe;
    CReadOnlyFile::Lock m_fileLock = CReadOnlyFile::Lock::Exclusive;
    TreeItem m_tablesRoot = 0;
    TreeItem m_queriesRoot = 0;
    TreeItem m_relationshipsRoot = 0;
    std::unique_ptr<VbaProject> m_pVbaProject;  // read by FileVbaProject
    std::unique_ptr<std::vector<ComplexColumnLink>> m_pComplexColumns;  // read by FileComplexColumns
    std::string m_strRunPath;       // the path copied at Open for the scan worker
    TreeItem m_clickedItem = 0;     // the item of the last click
    int m_nStatusColumn = -1;       // list column of the deleted-row marks, -1 when absent
    bool m_bWalkStopped = false;    // the last table walk ended on the user's stop, not at its end
};
