// pagelens-cli scan, tree, tables and sql: one scan run through the frame core on the
// in-memory user interface, then what the log, the tree or the query text box hold.

#include <cstdio>

#include "CliSession.h"
#include "TextUtil.h"
#include "Utf8Writer.h"

namespace {

const char* const kListedDeletedHelp =
    "  --hide-deleted       leave out the tables, queries and relationships that the catalog\n"
    "                       marks as deleted (otherwise listed as \"NAME (deleted)\")\n";

std::string Help(const char* head, const char* own)
{
    return std::string(head) + "\nOptions:\n" + own + kListedDeletedHelp + kScanOptionsHelp + kGeneralOptionsHelp +
           kExitStatusHelp;
}

const CliCommand kScan{
    "scan",
    Help("Usage: pagelens-cli scan FILE [options]\n"
         "Reads FILE as the viewer's Open command does and prints the log of the run, an empty\n"
         "line, and then the tree: the queries, the relationships and the tables with their\n"
         "indexes, one per line, indented by two blanks per level.\n",
         "  --save-log OUT.txt   also write the log to OUT.txt (UTF-16LE, as the viewer saves it)\n"),
    {"FILE"},
    kOptScan | kOptHideDeleted | kOptSaveLog};

const CliCommand kTree{
    "tree",
    Help("Usage: pagelens-cli tree FILE [options]\n"
         "Prints the tree of FILE: the queries, the relationships and the tables with their\n"
         "indexes, one per line, indented by two blanks per level. 'pagelens-cli tables' prints\n"
         "the names alone.\n",
         ""),
    {"FILE"},
    kOptScan | kOptHideDeleted};

const CliCommand kTables{
    "tables",
    Help("Usage: pagelens-cli tables FILE [options]\n"
         "Prints the names of the tables of FILE, one per line and nothing else, in the order\n"
         "of the tree; with --queries the saved queries instead, with --relationships the\n"
         "relationships. Each name can be given to 'records' (tables) or 'sql' (queries).\n",
         "  --queries            the names of the saved queries\n"
         "  --relationships      the relationships, one per line as the tree shows them:\n"
         "                       RELATION : NAME ||TABLES : TABLE->TABLE ||FIELDS : COLUMN->COLUMN\n"),
    {"FILE"},
    kOptScan | kOptHideDeleted | kOptListing};

const CliCommand kSql{
    "sql",
    Help("Usage: pagelens-cli sql FILE QUERY [options]\n"
         "Prints the SQL text rebuilt for the saved query QUERY of FILE, followed by a line\n"
         "feed. QUERY is a name that 'pagelens-cli tables FILE --queries' prints; a name that\n"
         "differs only in case finds it too.\n",
         ""),
    {"FILE", "QUERY"},
    kOptScan | kOptHideDeleted};

// -1 when the command runs, else its exit status.
int Parse(const Args& args, const CliCommand& command, CliOptions& options)
{
    return CliParseExitStatus(ParseCliOptions(args, command, options));
}

// A relationship item's text ends in " \n", which is no part of the listed line.
std::u16string ListedText(std::u16string text)
{
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, u" \n") == 0)
        text.resize(text.size() - 2);
    return text;
}

}  // namespace

int RunScanCommand(const Args& args)
{
    CliOptions options;
    if (int rc = Parse(args, kScan, options); rc >= 0)
        return rc;
    CCliSession session;
    if (!session.Scan(options))
        return 1;
    {
        CUtf8Writer out(stdout);
        for (const std::u16string& line : session.m_ui.LogLines()) {
            out.Put(line);
            out.PutChar('\n');
        }
        out.PutChar('\n');
        out.Put(DumpTree(session.m_ui));
    }
    if (!options.saveLog.empty()) {
        session.m_ui.m_strSaveLogPath = options.saveLog;
        session.m_core.OnSaveLog();
        if (session.m_ui.m_messages.empty() || session.m_ui.m_messages.back().text != MSG_LOG_SAVED)
            return 1;
    }
    return 0;
}

int RunTreeCommand(const Args& args)
{
    CliOptions options;
    if (int rc = Parse(args, kTree, options); rc >= 0)
        return rc;
    CCliSession session;
    if (!session.Scan(options))
        return 1;
    CUtf8Writer out(stdout);
    out.Put(DumpTree(session.m_ui));
    return 0;
}

int RunTablesCommand(const Args& args)
{
    CliOptions options;
    if (int rc = Parse(args, kTables, options); rc >= 0)
        return rc;
    CCliSession session;
    if (!session.Scan(options))
        return 1;
    const uint8_t kind = options.listing == CliOptions::Listing::Queries         ? NodeQuery
                         : options.listing == CliOptions::Listing::Relationships ? NodeRelationship
                                                                                 : NodeTable;
    CUtf8Writer out(stdout);
    for (TreeItem item : session.ItemsOfKind(kind)) {
        out.Put(ListedText(session.m_ui.TreeGetText(item)));
        out.PutChar('\n');
    }
    return 0;
}

int RunSqlCommand(const Args& args)
{
    CliOptions options;
    if (int rc = Parse(args, kSql, options); rc >= 0)
        return rc;
    CCliSession session;
    if (!session.Scan(options))
        return 1;
    const TreeItem item = session.FindNamed(options.positional[1], NodeQuery, options);
    if (item == TREE_ROOT)
        return 3;
    session.m_core.SendFrameMessage(WM_TREE_ITEM_CLICKED, 4, static_cast<int64_t>(item));
    CUtf8Writer out(stdout);
    out.Put(session.m_ui.m_strQueryText);
    out.PutChar('\n');
    return 0;
}
