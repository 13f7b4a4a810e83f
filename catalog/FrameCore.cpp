// The frame core's construction, its frame messages, the caption and log senders and the
// message texts of the frame.

#include "catalog/FrameCore.h"
#include "reader/TextUtil.h"

const char16_t* const MSG_STOP_RUNNING_FIRST = u"Please stop the running process to continue the next process.";
const char16_t* const MSG_SELECT_CORRUPT_FILE = u"Please select corrupt file to continue repair process.";
const char16_t* const MSG_SCAN_COMPLETED = u"Scanning process completed for the selected file.";
const char16_t* const MSG_CONFIRM_STOP = u"Are you sure to stop the running process?";
const char16_t* const MSG_SELECT_FILE_TO_RECOVER = u"Please select file to recover data.";
const char16_t* const MSG_INVALID_LOG_PATH = u"Please select valid path to save log file.";
const char16_t* const MSG_LOG_SAVED = u"Log for recovery process has been saved.";
const char16_t* const MSG_STOP_BEFORE_CLOSE = u"Please stop the running process to close the application.";
const char16_t* const MSG_CONFIRM_CLOSE = u"Do you want to close the application?";
const char16_t* const MSG_APPLICATION_CLOSED = u"Application has been closed.";

// Zero definitions add a sentence saying the page scan found none; 1 gives "lists the 1 table
// definition", and 3 gives "lists the 3 table definitions".
std::u16string CatalogUnreadableMessage(size_t definitions)
{
    const std::u16string lead = u"The object catalog of this file could not be read, so no table was found. ";
    if (definitions == 0)
        return lead + u"The page scan finds no table definition either.";
    return lead + u"Advanced Mode lists the " + DecimalText(definitions) +
           (definitions == 1 ? u" table definition" : u" table definitions") + u" that the page scan finds.";
}

// The count chooses singular or plural for the noun, the verb and the pronoun: 1 gives "1 table
// definition that holds rows ... lists it."
std::u16string UnlistedDefinitionsMessage(size_t definitions)
{
    return u"The object catalog of this file could not be read in full: " + DecimalText(definitions) +
           (definitions == 1 ? u" table definition that holds rows is not among the tables found. Advanced Mode "
                               u"lists it."
                             : u" table definitions that hold rows are not among the tables found. Advanced Mode "
                               u"lists them.");
}

CFrameCore::CFrameCore(IFrameUi& ui) : m_ui(ui)
{
    // A new frame starts idle, whatever the application object held before.
    SetRunning(0);
}

CFrameCore::~CFrameCore()
{
    // A worker still polling sees the stop request; the user interface that started it
    // waits for it before the core goes.
    m_bStopRequested.store(true);
}

void CFrameCore::SendFrameMessage(unsigned message, uint64_t wParam, int64_t lParam)
{
    switch (message) {
    case WM_PROGRESS_SETPOS:
        // Zero and negative positions are ignored.
        if (static_cast<int64_t>(wParam) > 0)
            m_ui.ProgressSetPos(static_cast<int64_t>(wParam));
        break;
    case WM_PROGRESS_RESET:
        // The position is zeroed before the new range is applied.
        m_ui.ProgressSetPos(0);
        m_ui.ProgressSetRange(static_cast<int64_t>(wParam), lParam);
        break;
    case WM_TREE_ITEM_CLICKED:
        // lParam carries the clicked tree item.
        OnTreeItemClicked(static_cast<TreeItem>(lParam));
        break;
    case WM_SHOW_CAPTION:
        // These two messages carry no payload: the text comes from the member that ShowCaption or
        // SendLogLine set just before sending.
        m_ui.ShowCaption(m_strCaption);
        break;
    case WM_APPEND_LOG:
        AppendLog(m_strLogLine);
        break;
    default:
        break;
    }
}

void CFrameCore::ShowCaption(const std::u16string& text)
{
    m_strCaption = text;
    // SendFrameMessage calls the user interface directly, so the caption is shown before this
    // returns.
    SendFrameMessage(WM_SHOW_CAPTION, 0, 0);
}

void CFrameCore::SendLogLine(const std::u16string& line)
{
    m_strLogLine = line;
    SendFrameMessage(WM_APPEND_LOG, 0, 0);
}

void CFrameCore::AppendLog(const std::u16string& line)
{
    m_ui.LogAppend(line);
}

void CFrameCore::StartCoreWorker(int (CFrameCore::*worker)())
{
    // The worker's int result is discarded.
    StartWorkerTask([this, worker] { (this->*worker)(); });
}

void CFrameCore::StartWorkerTask(std::function<void()> work)
{
    // Set before the user interface gets the task, so IsBusy holds from this call on, even before
    // the task starts; it is cleared only after `work` returns.
    m_bWorkerAlive.store(true);
    m_ui.StartWorker([this, work = std::move(work)] {
        work();
        m_bWorkerAlive.store(false);
    });
}

void CFrameCore::ReleaseRootTags()
{
    // Zero roots are skipped; only the roots and their direct children lose their tags, not deeper
    // items.
    for (TreeItem root : {m_tablesRoot, m_queriesRoot, m_relationshipsRoot}) {
        if (root == 0)
            continue;
        m_ui.TreeClearTag(root);
        for (TreeItem child : m_ui.TreeGetChildren(root))
            m_ui.TreeClearTag(child);
    }
}

bool CFrameCore::OnClose()
{
    // IsBusy also covers a stopped worker that has not returned yet.
    if (IsBusy()) {
        m_ui.MessageBox(MSG_STOP_BEFORE_CLOSE, MsgButtons::Ok, MsgIcon::Information);
        return false;
    }
    // Any answer but Yes leaves the application open with nothing released.
    if (m_ui.MessageBox(MSG_CONFIRM_CLOSE, MsgButtons::YesNo, MsgIcon::Question) != MsgResult::Yes)
        return false;
    m_ui.OpenHelpPage();
    // The stop flag is set before the tags, the page array and the reader are released; the
    // closing log line is sent only after the reader is gone.
    m_bStopRequested.store(true);
    ReleaseRootTags();
    m_pTdefPageArray.reset();
    m_pReader.reset();
    SendLogLine(MSG_APPLICATION_CLOSED);
    m_ui.RequestQuit(16);
    return true;
}
