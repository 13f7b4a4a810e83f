#include "CliSession.h"

#include <cstdio>

#include "FileCheck.h"
#include "GridPrinter.h"
#include "NameMatch.h"
#include "SelectReader.h"
#include "TextUtil.h"

void CCliUi::RecordAppendLines(CRecordLines&& lines)
{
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
    m_nPrinted = 0;
}

std::vector<std::u16string> CCliUi::Headings() const
{
    std::vector<std::u16string> headings;
    for (const auto& c : Columns())
        headings.push_back(c.heading);
    return headings;
}

CCliSession::CCliSession() : m_core(m_ui)
{
    m_core.m_fileLock = CReadOnlyFile::Lock::Shared;
    m_ui.m_onMessage = [this](const CHeadlessUi::Message& m) {
        // The dialog's refusals are told by the file's own check; confirmations are not news
        // on a terminal.
        if (m_bAccepting) {
            m_strAcceptMessage = m.text;
            return;
        }
        if (m.text == MSG_SCAN_COMPLETED || m.text == MSG_LOG_SAVED || m.text == MSG_SELECT_CORRUPT_FILE)
            return;
        std::fprintf(stderr, "%s\n", U16ToUtf8(m.text).c_str());
    };
}

bool CCliSession::Scan(const CliOptions& options)
{
    const std::string& path = options.positional.at(0);
    if (const std::string problem = FileProblem(path, m_core.m_fileLock, options.versionChoice); !problem.empty()) {
        PrintFileProblem(path, problem);
        return false;
    }
    bool accepted = false;
    m_ui.m_scanOptionsDialog = [&] {
        m_bAccepting = true;
        accepted = m_core.AcceptScanOptions(path, options.modeIndex, options.versionChoice, options.systemTables,
                                            !options.hideDeleted) == CFrameCore::AcceptResult::Accepted;
        if (accepted && options.codePage != 0)
            m_core.m_pReader->SetCodePage(static_cast<uint16_t>(options.codePage));
        m_bAccepting = false;
        return accepted;
    };
    m_core.OnOpen();
    if (!accepted || m_ui.TreeGetChildren(TREE_ROOT).empty()) {
        // The file changed hands since the check: tell the cause found now, else the dialog's.
        std::string problem = FileProblem(path, m_core.m_fileLock, options.versionChoice);
        if (problem.empty())
            problem = m_strAcceptMessage.empty() ? "cannot be opened for reading" : U16ToUtf8(m_strAcceptMessage);
        PrintFileProblem(path, problem);
        return false;
    }
    if (!m_core.m_strVersionWarning.empty())
        std::fprintf(stderr, "pagelens-cli: %s\n", U16ToUtf8(m_core.m_strVersionWarning).c_str());
    // A run that found no table because the catalog is unreadable is a dead end here.
    for (const auto& message : m_ui.m_messages) {
        if (message.text == MSG_CATALOG_UNREADABLE) {
            std::fprintf(stderr, "pagelens-cli: %s\n", U16ToUtf8(message.text).c_str());
            return false;
        }
    }
    return true;
}

void CCliSession::Collect(TreeItem parent, uint8_t kind, std::vector<TreeItem>& out)
{
    for (TreeItem item : m_ui.TreeGetChildren(parent)) {
        const auto tag = m_ui.TreeGetTag(item);
        if (tag && tag->kind == kind)
            out.push_back(item);
        Collect(item, kind, out);
    }
}

std::vector<TreeItem> CCliSession::ItemsOfKind(uint8_t kind)
{
    std::vector<TreeItem> items;
    Collect(TREE_ROOT, kind, items);
    return items;
}

TreeItem CCliSession::FindNamed(const std::string& name, uint8_t kind, const CliOptions& options)
{
    const std::string& path = options.positional.at(0);
    const char* what = kind == NodeQuery ? "query" : "table";
    const std::u16string wanted = Utf8ToU16(name);
    const std::vector<TreeItem> items = ItemsOfKind(kind);
    for (TreeItem item : items)
        if (m_ui.TreeGetText(item) == wanted)
            return item;

    std::vector<TreeItem> matches;
    for (TreeItem item : items)
        if (SameNameIgnoringCase(m_ui.TreeGetText(item), wanted))
            matches.push_back(item);
    if (matches.size() == 1)
        return matches[0];
    if (matches.size() > 1) {
        std::string names;
        for (TreeItem item : matches)
            names += (names.empty() ? "" : ", ") + U16ToUtf8(m_ui.TreeGetText(item));
        PrintFileProblem(path, "'" + name + "' matches several " + what + " names (" + names +
                                   "); give one of them exactly");
        return TREE_ROOT;
    }
    std::string problem = std::string("no ") + what + " '" + name + "'";
    if (kind == NodeTable && !options.systemTables && StartsWithIgnoringCase(wanted, u"MSys"))
        problem += "; system tables are listed only with --system-tables";
    else if (kind == NodeTable)
        problem += "; 'pagelens-cli tables FILE' lists the tables";
    else
        problem += "; 'pagelens-cli tables FILE --queries' lists the queries";
    PrintFileProblem(path, problem);
    return TREE_ROOT;
}
