// The scan run: the Open and Stop commands, the scan options dialog's OK steps and the scan
// worker that opens the file and drives the listing steps.

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "catalog/FrameCore.h"
#include "reader/SelectReader.h"
#include "reader/TextUtil.h"

namespace {

// Why `path` cannot be opened for reading, in the system's words ("Permission denied").
std::string OpenFailureReason(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return std::strerror(errno);
    struct stat opened {};
    const bool regular = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode);
    ::close(fd);
    return regular ? "Cannot be locked for reading" : "Not a regular file";
}

}  // namespace

void CFrameCore::OnOpen()
{
    if (IsBusy()) {
        m_ui.MessageBox(MSG_STOP_RUNNING_FIRST, MsgButtons::Ok, MsgIcon::Information);
        return;
    }
    if (!m_ui.RunScanOptionsDialog()) {
        m_ui.MessageBox(MSG_SELECT_CORRUPT_FILE, MsgButtons::Ok, MsgIcon::Information);
        return;
    }
    // The dialog ends with OK only after a reader was made; a run without one has nothing to read.
    if (!m_pReader)
        return;

    m_strRunPath = m_options.filePath;
    m_bStopRequested.store(false);
    m_nRunFileVersion = static_cast<uint8_t>(m_options.fileVersion);
    m_ui.LogClear();
    SetRunning(1);

    const std::u16string path = Utf8ToU16(m_strRunPath);
    ShowCaption(path);
    SendLogLine(path + u" File is selected for recovery....");
    m_ui.ProgressShow(true);
    m_ui.ProgressSetPos(0);
    m_ui.ShowRecordList(false);
    StartCoreWorker(&CFrameCore::ScanWorker);
}

void CFrameCore::OnStop()
{
    if (IsRunning() != 1)
        return;
    if (m_ui.MessageBox(MSG_CONFIRM_STOP, MsgButtons::YesNo, MsgIcon::Information) == MsgResult::Yes) {
        SetRunning(0);
        m_bStopRequested.store(true);
    }
}

bool CFrameCore::ReaderHolds(const std::string& path) const
{
    if (!m_pReader || !m_pReader->File().IsOpen())
        return false;
    struct stat named {};
    struct stat held {};
    return ::stat(path.c_str(), &named) == 0 && ::fstat(m_pReader->File().Descriptor(), &held) == 0 &&
           named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

void CFrameCore::ReleaseReaderHoldOn(const std::string& path)
{
    // The reader keeps its file open, and exclusively, until the next file is chosen. Choosing
    // the same file again must not find it held by this very process.
    if (ReaderHolds(path)) {
        // Lines that the record list makes from their rows hold the file too: they go first.
        if (m_ui.RecordTakesRowPlaces())
            m_ui.RecordDeleteAllLines();
        m_pReader->CloseFile();
    }
}

CFrameCore::AcceptOutcome CFrameCore::AcceptScanOptions(const std::string& path, int modeIndex, int versionChoice,
                                                       bool showSystemTables, bool showDeletedRecords,
                                                       const CSecretString* password)
{
    struct stat named {};
    // A folder is no file to recover, whatever its rights.
    if (path.empty() || ::stat(path.c_str(), &named) != 0 || S_ISDIR(named.st_mode)) {
        m_ui.MessageBox(MSG_INVALID_PATH, MsgButtons::Ok, MsgIcon::Information);
        return {AcceptResult::InvalidPath, MSG_INVALID_PATH};
    }
    // A file that needs a password is checked first, so that a missing or wrong one leaves the
    // previous run, its reader and its options as they were.
    SelectReaderResult unlocked = TryPassword(path, versionChoice, password);
    if (unlocked.password == PasswordOutcome::Missing)
        return {AcceptResult::PasswordNeeded, unlocked.message};
    if (unlocked.password == PasswordOutcome::Wrong)
        return {AcceptResult::WrongPassword, unlocked.message};

    m_options.filePath = path;
    m_options.mode = modeIndex == 1 ? 2 : 1;

    m_fileProbe.Close();
    ReleaseReaderHoldOn(path);
    m_fileProbe.SetLock(m_fileLock);
    if (const CReadOnlyFile::OpenResult opened = m_fileProbe.Open(path); opened != CReadOnlyFile::OpenResult::Ok) {
        // The message covers every refused open; the log names the cause when it is not
        // another process's hold on the file.
        if (opened != CReadOnlyFile::OpenResult::InUse)
            SendLogLine(u"Cannot open " + Utf8ToU16(path) + u": " + Utf8ToU16(OpenFailureReason(path)));
        m_ui.MessageBox(MSG_FILE_IN_USE, MsgButtons::Ok, MsgIcon::Information);
        return {AcceptResult::FileInUse, MSG_FILE_IN_USE};
    }

    if (m_pReader) {
        m_pReader->CloseFile();
        ClearRecordList(CurrentColumnCount() + 1);
        m_pTdefPageArray.reset();
        m_pReader.reset();
    }
    m_indexedTablePages.clear();

    SelectReaderResult selected =
        unlocked.reader ? std::move(unlocked) : SelectReader(m_fileProbe, versionChoice, password);
    if (!selected.reader) {
        // The probe stays open until the next OK closes it.
        m_ui.MessageBox(selected.message, MsgButtons::Ok, MsgIcon::Information);
        return {AcceptResult::DetectionFailed, selected.message};
    }
    m_pReader = std::move(selected.reader);
    m_pReader->m_file.SetLock(m_fileLock);
    m_options.fileVersion = selected.fileVersion;
    m_strVersionWarning = VersionWarning(m_fileProbe, versionChoice, selected.fileVersion);
    m_strHeaderNote = selected.headerDamaged ? DamagedHeaderNote(selected.fileVersion) : std::u16string();
    m_fileProbe.Close();

    m_options.showDeletedRecords = showDeletedRecords ? 1 : 0;
    m_options.showSystemTables = showSystemTables ? 1 : 0;
    return {};
}

SelectReaderResult CFrameCore::TryPassword(const std::string& path, int versionChoice, const CSecretString* password)
{
    // The file the reader holds is read through a second descriptor of the reader's own open
    // file: opening it anew would meet the reader's exclusive lock.
    CReadOnlyFile peek;
    peek.SetLock(m_fileLock);
    const bool opened = ReaderHolds(path) ? peek.ShareOpenFile(m_pReader->File())
                                          : peek.Open(path) == CReadOnlyFile::OpenResult::Ok;
    if (!opened)
        return {};
    const DatabaseHeader header = ReadDatabaseHeader(peek);
    if (!header.encrypted || !header.encryption.Usable())
        return {};
    return SelectReader(peek, versionChoice, password);
}

std::u16string CFrameCore::VersionWarning(const CReadOnlyFile& probe, int versionChoice, int fileVersion)
{
    if (versionChoice == VERSION_AUTO_DETECT)
        return {};
    // What Auto Detect would have chosen from the header.
    const SelectReaderResult detected = SelectReader(probe, VERSION_AUTO_DETECT);
    if (!detected.reader || detected.fileVersion == fileVersion)
        return {};
    return (detected.headerDamaged ? u"Warning: the file's pages are pages of " : u"Warning: the file header says ") +
           VersionLabel(detected.fileVersion) + u"; the file is read as " + VersionLabel(fileVersion) + u" as chosen.";
}

std::u16string CFrameCore::VersionLabel(int fileVersion)
{
    return fileVersion == 3 ? u"\"Access 97\"" : u"\"Access(2000-2010)\"";
}

int CFrameCore::ScanWorker()
{
    if (!m_pReader || !m_pReader->OpenFile(m_strRunPath)) {
        SetRunning(0);
        m_ui.ProgressShow(false);
        return 0;
    }
    m_pReader->m_pFrame = this;

    // A run replaces the result and the tree of the previous one.
    ReleaseRootTags();
    m_result = CScanResult{};
    m_result.scanned = true;
    m_result.versionWarning = m_strVersionWarning;
    m_result.headerNote = m_strHeaderNote;
    m_queriesRoot = 0;
    m_relationshipsRoot = 0;
    m_relationshipTags.clear();
    m_ui.TreeDeleteAll();
    m_pVbaProject.reset();
    m_pComplexColumns.reset();
    // The table listing reads the complex columns before the objects are listed: the page
    // noted by the last run is another file's.
    m_nComplexColumnsPage = 0;
    m_tablesRoot = m_ui.TreeInsertFirst(TREE_ROOT, u"Tables");

    ClearRecordList(CurrentColumnCount() + 1);
    m_pTdefPageArray.reset();

    SendLogLine(m_options.mode == 1 ? u"Standard Mode selected to scan the corrupt file."
                                    : u"Advanced Mode selected to scan the corrupt file.");
    if (m_options.fileVersion == 3)
        SendLogLine(u"File version \"Access 97\" is selected.");
    else if (m_options.fileVersion == 4)
        SendLogLine(u"File version \"Access(2000-2010)\" is selected.");
    if (m_options.showSystemTables == 1)
        SendLogLine(u"User has selected \"Show system Tables\" option.");
    if (m_options.showDeletedRecords == 1)
        SendLogLine(u"User has selected \"Deleted records\" option.");
    if (!m_strHeaderNote.empty())
        SendLogLine(m_strHeaderNote);
    if (!m_strVersionWarning.empty())
        SendLogLine(m_strVersionWarning);

    // Each step returns early on a stop request; the run still goes through all of them.
    if (m_options.mode == 2) {
        ListScannedTables(1);
    } else {
        SearchTableCatalog(1);
        ListTables(1);
    }
    SendLogLine(u"Listing Queries...");
    ListQueries();
    LoadQueryDefinitions();
    ListDeletedQueries();
    SendLogLine(u"Listing relationships...");
    ListRelationships();
    ListObjects();

    ShowCaption(Utf8ToU16(m_options.filePath));
    SendFrameMessage(WM_PROGRESS_RESET, 0, 100);
    SendFrameMessage(WM_PROGRESS_SETPOS, 100, 0);
    SetRunning(0);
    m_ui.ProgressShow(false);
    SendLogLine(MSG_SCAN_COMPLETED);
    m_ui.TreeExpand(m_tablesRoot);
    m_ui.MessageBox(MSG_SCAN_COMPLETED, MsgButtons::Ok, MsgIcon::Information);
    if (m_options.mode == 1 && m_result.catalogUnreadable)
        m_ui.MessageBox(CatalogUnreadableMessage(m_result.scannedDefinitions), MsgButtons::Ok, MsgIcon::Information);
    else if (m_options.mode == 1 && m_result.unlistedDefinitions > 0)
        m_ui.MessageBox(UnlistedDefinitionsMessage(m_result.unlistedDefinitions), MsgButtons::Ok,
                        MsgIcon::Information);
    return 1;
}
