/*
 * Runs the command-line scans on a CFrameCore driven through a headless UI, turning the core's
 * dialogs and messages into terminal output. CCliUi prints each batch of record lines as soon as
 * it arrives when a printer is attached, instead of keeping the batch. CCliSession answers the
 * core's scan options dialog with the parsed options, looks for a password only when the file asks
 * for one, and reports file problems on standard error, muting the core's messages while it
 * reports outcomes itself. FindTable and FindQuery resolve a name against the scan result: an
 * exact match first, then one that ignores case.
 */
#include "cli/CliSession.h"

#include <cstdio>

#include "cli/FileCheck.h"
#include "cli/GridPrinter.h"
#include "cli/NameMatch.h"
#include "cli/PasswordSource.h"
#include "reader/SelectReader.h"
#include "reader/TextUtil.h"

void CCliUi::RecordAppendLines(CRecordLines&& lines)
{
    // Without a printer the headless UI keeps the lines; with one they are printed and cleared,
    // and only their running count is kept.
    if (m_pPrinter == nullptr) {
        CHeadlessUi::RecordAppendLines(std::move(lines));
        return;
    }
    m_pPrinter->Begin(Headings());
    m_pPrinter->Put(lines);
    m_nPrinted += lines.LineCount();
    lines.Clear();
}

void CCliUi::RecordDeleteAllLines()
{
    CHeadlessUi::RecordDeleteAllLines();
    // The printed count restarts together with the base class's lines.
    m_nPrinted = 0;
}

std::vector<std::u16string> CCliUi::Headings() const
{
    std::vector<std::u16string> headings;
    for (const auto& c : Columns())
        headings.push_back(c.heading);
    return headings;
}

// Files are opened with a shared lock, and m_onMessage prints each core message as one UTF-8 line
// on standard error unless m_bQuiet is set.
CCliSession::CCliSession() : m_core(m_ui)
{
    m_core.SetFileLock(CReadOnlyFile::Lock::Shared);
    m_ui.m_onMessage = [this](const CHeadlessUi::Message& m) {
        if (!m_bQuiet)
            std::fprintf(stderr, "%s\n", U16ToUtf8(m.text).c_str());
    };
}

bool CCliSession::Scan(const CliOptions& options, bool notes)
{
    const std::string& path = options.positional.at(0);
    // The file is checked before the core opens it, so a bad path is reported in the check's own
    // words.
    if (const std::string problem = FileProblem(path, m_core.FileLock(), options.versionChoice); !problem.empty()) {
        PrintFileProblem(path, problem);
        return false;
    }
    CFrameCore::AcceptOutcome accept{CFrameCore::AcceptResult::InvalidPath, {}};
    std::string passwordProblem;
    // The core calls this dialog from inside OnOpen; accept and passwordProblem are captured by
    // reference, so their values afterwards show how the dialog went. If the dialog is never
    // called, accept stays InvalidPath.
    m_ui.m_scanOptionsDialog = [&] {
        accept = m_core.AcceptScanOptions(path, options.modeIndex, options.versionChoice, options.systemTables,
                                          !options.hideDeleted);
        // A file encrypted with a password: the password is looked for only now that it is needed.
        if (accept == CFrameCore::AcceptResult::PasswordNeeded) {
            CSecretString password;
            if (ObtainPassword(options, path, password, passwordProblem) == PasswordSourceResult::Given)
                accept = m_core.AcceptScanOptions(path, options.modeIndex, options.versionChoice,
                                                  options.systemTables, !options.hideDeleted, &password);
        }
        // The code page override is applied to the reader only after the options were accepted.
        if (accept.Accepted() && options.codePage != 0)
            m_core.Reader()->SetCodePage(static_cast<uint16_t>(options.codePage));
        return accept.Accepted();
    };
    // The dialog's refusals are told by the file's own check, and the run's outcome from its
    // result; confirmations are not news on a terminal.
    m_bQuiet = true;
    m_core.OnOpen();
    m_bQuiet = false;
    const CScanResult& result = m_core.Result();
    // A password that is still missing or is wrong ends the scan; a problem met while obtaining
    // the password, such as an unreadable password file, is reported instead of the generic text.
    if (accept == CFrameCore::AcceptResult::PasswordNeeded || accept == CFrameCore::AcceptResult::WrongPassword) {
        if (!passwordProblem.empty())
            PrintFileProblem(path, passwordProblem);
        else
            PrintFileProblem(path, accept == CFrameCore::AcceptResult::WrongPassword ? kWrongPasswordProblem
                                                                                      : kPasswordNeededProblem);
        return false;
    }
    if (!accept.Accepted() || !result.scanned) {
        // The file changed hands since the check: tell the cause found now, else the dialog's.
        std::string problem = FileProblem(path, m_core.FileLock(), options.versionChoice);
        // When the fresh check finds nothing, the dialog's message is used, or a fixed text when
        // that message is empty.
        if (problem.empty())
            problem = accept.message.empty() ? "cannot be opened for reading" : U16ToUtf8(accept.message);
        PrintFileProblem(path, problem);
        return false;
    }
    // Without notes nothing is printed, yet an advanced run whose catalog is unreadable still
    // fails, as it would on the notes path.
    if (!notes)
        return !(m_core.Options().mode == 1 && result.catalogUnreadable);
    if (!result.headerNote.empty())
        std::fprintf(stderr, "pagelens-cli: %s\n", U16ToUtf8(result.headerNote).c_str());
    if (!result.versionWarning.empty())
        std::fprintf(stderr, "pagelens-cli: %s\n", U16ToUtf8(result.versionWarning).c_str());
    // A run that found no table because the catalog is unreadable is a dead end here; one
    // that found some while the catalog lost others goes on, with the viewer's second message.
    if (m_core.Options().mode == 1 && result.catalogUnreadable) {
        std::fprintf(stderr, "pagelens-cli: %s\n", U16ToUtf8(CatalogUnreadableMessage(result.scannedDefinitions)).c_str());
        return false;
    }
    if (m_core.Options().mode == 1 && result.unlistedDefinitions > 0)
        std::fprintf(stderr, "pagelens-cli: %s\n",
                     U16ToUtf8(UnlistedDefinitionsMessage(result.unlistedDefinitions)).c_str());
    return true;
}

CFrameCore::SaveLogResult CCliSession::SaveLog()
{
    // The core's own messages are muted so that each outcome is printed once, by the switch below.
    m_bQuiet = true;
    const CFrameCore::SaveLogResult result = m_core.OnSaveLog();
    m_bQuiet = false;
    const char16_t* failure = nullptr;
    // Saved leaves failure null and prints nothing; the result is returned either way so the
    // caller can choose the exit status.
    switch (result) {
    case CFrameCore::SaveLogResult::Saved: break;
    case CFrameCore::SaveLogResult::Busy: failure = MSG_STOP_RUNNING_FIRST; break;
    case CFrameCore::SaveLogResult::NothingScanned: failure = MSG_SELECT_FILE_TO_RECOVER; break;
    case CFrameCore::SaveLogResult::InvalidPath: failure = MSG_INVALID_LOG_PATH; break;
    }
    if (failure != nullptr)
        std::fprintf(stderr, "%s\n", U16ToUtf8(failure).c_str());
    return result;
}

namespace {

// The listed names of a result's tables or queries, in their order.
template <class Item>
std::vector<std::u16string> ListedNames(const std::vector<Item>& items)
{
    std::vector<std::u16string> names;
    for (const Item& item : items)
        names.push_back(item.listedName);
    return names;
}

}  // namespace

const ScannedTable* CCliSession::FindTable(const std::string& name, const CliOptions& options)
{
    // The returned index points into Result().tables, since ListedNames keeps their order; passing
    // true adds the table hints to the not-found message.
    const int found = FindListed(ListedNames(Result().tables), name, true, options);
    return found < 0 ? nullptr : &Result().tables[static_cast<size_t>(found)];
}

const ScannedQuery* CCliSession::FindQuery(const std::string& name, const CliOptions& options)
{
    const int found = FindListed(ListedNames(Result().queries), name, false, options);
    return found < 0 ? nullptr : &Result().queries[static_cast<size_t>(found)];
}

int CCliSession::FindListed(const std::vector<std::u16string>& listedNames, const std::string& name, bool table,
                            const CliOptions& options)
{
    const std::string& path = options.positional.at(0);
    const char* what = table ? "table" : "query";
    const std::u16string wanted = Utf8ToU16(name);
    // An exact match wins even when other names differ only in case: with 'Orders' and 'ORDERS'
    // listed, 'ORDERS' returns the second without ambiguity.
    for (size_t i = 0; i < listedNames.size(); ++i)
        if (listedNames[i] == wanted)
            return static_cast<int>(i);

    std::vector<size_t> matches;
    for (size_t i = 0; i < listedNames.size(); ++i)
        if (SameNameIgnoringCase(listedNames[i], wanted))
            matches.push_back(i);
    // Only when no name matched exactly is a single case-insensitive match accepted; 'orders'
    // against both 'Orders' and 'ORDERS' is refused, and both names are listed.
    if (matches.size() == 1)
        return static_cast<int>(matches[0]);
    if (matches.size() > 1) {
        std::string names;
        for (size_t i : matches)
            names += (names.empty() ? "" : ", ") + U16ToUtf8(listedNames[i]);
        PrintFileProblem(path, "'" + name + "' matches several " + what + " names (" + names +
                                   "); give one of them exactly");
        return -1;
    }
    std::string problem = std::string("no ") + what + " '" + name + "'";
    // A missing table whose name starts with MSys, in any case, gets the --system-tables hint only
    // when the scan left system tables out.
    if (table && !options.systemTables && StartsWithIgnoringCase(wanted, u"MSys"))
        problem += "; system tables are listed only with --system-tables";
    else if (table)
        problem += "; 'pagelens-cli tables FILE' lists the tables";
    else
        problem += "; 'pagelens-cli tables FILE --queries' lists the queries";
    PrintFileProblem(path, problem);
    return -1;
}
