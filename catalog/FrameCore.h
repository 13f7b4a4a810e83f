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
#include <vector>

#include "FrameUi.h"
#include "MdbParent.h"
#include "ReaderLink.h"
#include "ScanOptions.h"

// One table of the table list: its table-definition page and its name.
struct TableEntry {
    int32_t id = 0;
    std::u16string name;
};

// One row of the query catalog.
struct QueryRow {
    int32_t attribute = 0;
    std::u16string expression;
    int32_t flag = 0;
    int32_t extra = 0;
    std::u16string name1;
    std::u16string name2;
    int32_t objectId = 0;
    int32_t order = 0;
};

// One row of the relationship catalog: one column pair of a relationship, from the table
// that refers (`table`, `column`) to the table referred to.
struct RelationshipRow {
    std::u16string name;
    std::u16string table;
    std::u16string column;
    std::u16string referencedTable;
    std::u16string referencedColumn;
    int32_t options = 0;  // grbit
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
// A Standard Mode run that found no table because the object catalog could not be read.
extern const char16_t* const MSG_CATALOG_UNREADABLE;

class CTableListBuilder;

class CFrameCore : public IReaderLink {
public:
    explicit CFrameCore(IFrameUi& ui);
    ~CFrameCore() override;
    CFrameCore(const CFrameCore&) = delete;
    CFrameCore& operator=(const CFrameCore&) = delete;

    // ---- the reader's link ----
    // Handles the frame messages WM_PROGRESS_SETPOS, WM_PROGRESS_RESET, WM_SHOW_CAPTION and
    // WM_APPEND_LOG (the last two take m_strCaption and m_strLogLine).
    void SendFrameMessage(unsigned message, uint64_t wParam, int64_t lParam) override;
    bool IsStopRequested() const override { return m_bStopRequested.load(std::memory_order_relaxed); }

    // ---- run state ----
    int IsRunning() const { return m_nRunning.load(); }
    void SetRunning(int running) { m_nRunning.store(running); }
    // The running flag, or a stopped worker that has not returned yet.
    bool IsBusy() const { return IsRunning() != 0 || m_bWorkerAlive.load(); }

    // ---- commands (user-interface thread) ----
    void OnOpen();
    void OnStop();
    void OnSaveLog();
    // True when the application quits.
    bool OnClose();
    // A left click on an item's label; 1 when it did its work, 0 otherwise.
    int OnTreeItemClicked(TreeItem item);

    // ---- the scan options dialog's OK button ----
    enum class AcceptResult { Accepted, InvalidPath, FileInUse, DetectionFailed };
    // Checks the path and the exclusive open, replaces the reader and fills the options; shows
    // the dialog's messages itself.
    AcceptResult AcceptScanOptions(const std::string& path, int modeIndex, int versionChoice,
                                   bool showSystemTables, bool showDeletedRecords);

    // ---- log ----
    void AppendLog(const std::u16string& line);
    // Writes the log file: UTF-16LE without byte-order mark, the header line, then every line.
    static bool WriteLogFile(const std::string& path, const std::vector<std::u16string>& lines);

    // ---- workers ----
    // Hands `work` to the user interface as the one worker; IsBusy holds until it returns.
    void StartWorkerTask(std::function<void()> work);
    int ScanWorker();
    int RecordLoadWorker();

    // ---- catalog interpretation (scan worker) ----
    bool SearchTableCatalog(int unused);
    bool ListTables(int build);
    bool ListScannedTables(int build);
    void ListQueries();
    void LoadQueryDefinitions();
    // Lists the deleted saved queries whose definition rows remain, after the live ones,
    // with " (deleted)" after their names (only when deleted records are shown).
    void ListDeletedQueries();
    // Rebuilds the SQL of one saved query and shows it (user-interface thread).
    std::u16string ShowQuerySql(const std::vector<QueryRow>& rows, int32_t objectId);
    std::u16string BuildQuerySql();
    std::u16string BuildFromClause(int32_t queryType);
    void ListRelationships();

    // ---- record view ----
    void SetupRecordColumns();
    void FillRecordRows();
    // Walks the rows of a table as the record list takes them, page by page and slot by slot
    // while the running flag is set, with the progress bar: every row that can be read,
    // deleted rows only when they are shown. `visit` gets the row's cells, the data page they
    // were read from and the row's status text ("Deleted Record", or empty for a live row);
    // it decides itself whether the row takes a line (a row of blank cells takes none).
    using RecordRowVisitor = std::function<void(RowCells& cells, int32_t page, std::u16string_view status)>;
    void WalkRecordRows(int32_t table, const RecordRowVisitor& visit);
    // The same walk; `visit` also gets the row's slot on the page, and its status as a code.
    // When `firstPageDone` is given, it runs after the rows of the first data page, and the
    // progress bar gets its range (the table's row total) only then.
    using RecordPlaceVisitor = std::function<void(RowCells& cells, int32_t page, int slot, RowStatus status)>;
    void WalkRecordPlaces(int32_t table, const RecordPlaceVisitor& visit, const std::function<void()>& firstPageDone = {});
    // The same walk through the reader's row places instead of GetRow: `visit` gets where the
    // row lies on the current data page (m_pReader->m_nCurrentPage, which `page` names; the
    // page buffer may hold another page by then) and reads the row itself, or leaves it out
    // when it gives no cells.
    using RowPlaceVisitor = std::function<void(const RowPlace& place, int32_t page, std::u16string_view status)>;
    void WalkRowPlaces(int32_t table, const RowPlaceVisitor& visit);
    // Maximum number of table columns that the record list shows.
    static constexpr int kMaxRecordColumns = 256;
    void ClearRecordList(int count);

    // ---- helpers for senders ----
    void ShowCaption(const std::u16string& text);  // m_strCaption + WM_SHOW_CAPTION
    void SendLogLine(const std::u16string& line);  // m_strLogLine + WM_APPEND_LOG
    // The current table's column count, by the run's file version.
    int CurrentColumnCount() const;

    // ---- state ----
    IFrameUi& m_ui;
    std::unique_ptr<MdbParent> m_pReader;
    ScanOptions m_options;
    std::atomic<int> m_nRunning{0};
    std::atomic<bool> m_bStopRequested{false};
    std::atomic<bool> m_bWorkerAlive{false};
    uint8_t m_nRunFileVersion = 0;
    std::u16string m_strCaption;
    std::u16string m_strLogLine;
    std::u16string m_strCurrentTable;
    int32_t m_nCurrentTablePage = 0;
    CReadOnlyFile m_fileProbe;
    // The lock taken on the database file: the viewer's exclusive one unless a front end that
    // only reads asks for a shared one before the scan options are accepted.
    CReadOnlyFile::Lock m_fileLock = CReadOnlyFile::Lock::Exclusive;

    // Tree roots of the current run (0 when absent).
    TreeItem m_tablesRoot = 0;
    TreeItem m_queriesRoot = 0;
    TreeItem m_relationshipsRoot = 0;

    // Catalog interpretation.
    std::vector<TableEntry> m_tableList;
    // Table rows of the object catalog that are not live (deleted, or on a page that the
    // catalog no longer uses), kept for the listing of deleted tables.
    std::vector<TableEntry> m_deletedTableRows;
    int m_nListPosition = -1;  // running position in m_tableList
    std::shared_ptr<std::vector<int32_t>> m_pTdefPageArray;
    std::set<int32_t> m_indexedTablePages;
    int32_t m_nQueryCatalogPage = 0;
    // Set by ListTables when it found no table because the object catalog could not be read.
    bool m_bCatalogUnreadable = false;
    // A warning for the log when the chosen file version is not the one the header names.
    std::u16string m_strVersionWarning;
    std::map<int32_t, std::vector<QueryRow>> m_queryMap;
    // Saved-query rows of the object catalog that are not live, and the ids of the live ones.
    std::vector<CatalogEntry> m_deletedQueryRows;
    std::set<int32_t> m_liveQueryIds;
    std::map<int32_t, std::vector<QueryRow>> m_attributeLists;
    std::vector<TreeNodeData> m_relationshipTags;
    std::vector<RelationshipRow> m_relationshipRows;  // the rows behind the relationship items, in load order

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
    // Moves a finished batch of lines into the record list and counts them.
    void HandOverLines(CRecordLines& batch, size_t& linesShown);
    // The page and slot loop of the record walks: every slot of every data page of the table
    // while the running flag is set, a slot that repeats an earlier one of its page left out
    // (and logged), with the progress bar. `firstPageDone` as for WalkRecordPlaces.
    void WalkTableSlots(int32_t table, const std::function<void(int slot, int32_t page)>& visitSlot,
                        const std::function<void()>& firstPageDone = {});
    // FillRecordRows for a record list that takes the places of the rows.
    void FillRecordPlaces();
    void HandOverRows(CRecordRows& batch, size_t& linesShown);
    // The caption of a table while it loads: its name and the lines listed so far.
    void ShowLoadingCaption(size_t linesShown);

    std::string m_strRunPath;       // the path copied at Open for the scan worker
    TreeItem m_clickedItem = 0;     // the item of the last click
    int m_nStatusColumn = -1;       // list column of the deleted-row marks, -1 when absent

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
    TreeItem InsertCheckedItem(TreeItem parent, const std::u16string& text, const TreeNodeData& tag);
    // A saved-query item under "QUERIES" (the group root is made when the first one comes).
    void InsertQueryItem(int32_t id, const std::u16string& name);
    // One relationship item under "RELATIONSHIPS"; texts are the six columns' texts.
    void InsertRelationshipItem(const std::u16string* texts, const std::u16string& nameSuffix);
    // False for a row marked deleted or found on a page that its table no longer uses.
    static bool IsLiveRow(const RowCells& cells);
    // Lists the deleted tables after the live ones, with " (deleted)" after their names.
    void AppendDeletedTables(CTableListBuilder& builder);
    void CollectIndexes();
    void FillTableTree();
};
