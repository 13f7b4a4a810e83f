// pagelens-cli scan, tree, tables and sql: one scan run through the frame core on the
// in-memory user interface, then its log, or what its result holds.

#include <cstdio>

#include "cli/CliSession.h"
#include "catalog/QuerySql.h"
#include "catalog/ScanOutline.h"
#include "catalog/StoredObjectCounts.h"
#include "catalog/TableListRules.h"
#include "reader/TextUtil.h"
#include "cli/Utf8Writer.h"

namespace {

// Shared by all four commands: Help places it after each command's own options and before the scan
// and general options.
const char* const kListedDeletedHelp =
    "  --hide-deleted       leave out the tables, queries and relationships that the catalog\n"
    "                       marks as deleted (otherwise listed as \"NAME (deleted)\")\n";

// The help text is built by concatenation, so its order is the printed order: the head, the
// "Options:" heading, the command's own lines, hide-deleted, the scan options, the general options
// and the exit status.
std::string Help(const char* head, const char* own)
{
    return std::string(head) + "\nOptions:\n" + own + kListedDeletedHelp + kScanOptionsHelp + kGeneralOptionsHelp +
           kExitStatusHelp;
}

// Takes one positional FILE. The option groups are combined with |, and only scan adds
// kOptSaveLog.
const CliCommand kScan{
    "scan",
    Help("Usage: pagelens-cli scan FILE [options]\n"
         "Reads FILE as the viewer's Open command does and prints the log of the run, an empty\n"
         "line, and then the tree: the queries, the relationships, the tables with their\n"
         "indexes and the forms, reports, macros and modules, one per line, indented by two\n"
         "blanks per level.\n",
         "  --save-log OUT.txt   also write the log to OUT.txt (UTF-16LE, as the viewer saves it)\n"),
    {"FILE"},
    kOptScan | kOptHideDeleted | kOptSaveLog};

const CliCommand kTree{
    "tree",
    Help("Usage: pagelens-cli tree FILE [options]\n"
         "Prints the tree of FILE: the queries, the relationships, the tables with their\n"
         "indexes and the forms, reports, macros and modules, one per line, indented by two\n"
         "blanks per level. 'pagelens-cli tables' prints the names alone.\n",
         ""),
    {"FILE"},
    kOptScan | kOptHideDeleted};

// kOptListing is what admits --queries, --relationships and --details, which arrive as
// options.listing and options.details.
const CliCommand kTables{
    "tables",
    Help("Usage: pagelens-cli tables FILE [options]\n"
         "Prints the names of the tables of FILE, one per line and nothing else, in the order\n"
         "of the tree; with --queries the saved queries instead, with --relationships the\n"
         "relationships. Each name can be given to 'records' (tables) or 'sql' (queries).\n",
         "  --queries            the names of the saved queries\n"
         "  --relationships      the relationships, one per line as the tree shows them:\n"
         "                       RELATION : NAME ||TABLES : TABLE->TABLE ||FIELDS : COLUMN->COLUMN\n"
         "  --details            after a table's name, a tab and 'COLUMN (KIND, N UNIT)' for each of\n"
         "                       its attachment (files), multi-value (values), version history\n"
         "                       (entries) and OLE (objects: non-empty cells) columns, tab-separated,\n"
         "                       counted over the live rows\n"),
    {"FILE"},
    kOptScan | kOptHideDeleted | kOptListing};

// Two positionals: RunSqlCommand reads QUERY from options.positional[1].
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
    // ParseCliOptions' outcome is mapped to an exit status by CliParseExitStatus. Callers treat
    // any value of 0 or more as final, for example help or a usage error.
    return CliParseExitStatus(ParseCliOptions(args, command, options));
}

}  // namespace

int RunScanCommand(const Args& args)
{
    CliOptions options;
    // A non-negative status ends the command before any scan starts.
    if (int rc = Parse(args, kScan, options); rc >= 0)
        return rc;
    CCliSession session;
    // A failed scan gives exit status 1, and no tree is printed.
    if (!session.Scan(options))
        return 1;
    {
        // The block scopes the writer: its destructor flushes the log and the tree to stdout
        // before the log is saved below.
        CUtf8Writer out(stdout);
        for (const std::u16string& line : session.m_ui.LogLines()) {
            out.Put(line);
            out.PutChar('\n');
        }
        // The empty line separates the log from the tree, as the help text describes.
        out.PutChar('\n');
        out.Put(ScanOutline(session.Result()));
    }
    // The log file is written only when --save-log is given, and its path is put on the session's
    // user interface before SaveLog is called.
    if (!options.saveLog.empty()) {
        session.m_ui.m_strSaveLogPath = options.saveLog;
        // Any result other than Saved gives 1, even though the log and tree were already printed.
        if (session.SaveLog() != CFrameCore::SaveLogResult::Saved)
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
    // Same output as scan after its empty line, without the log.
    out.Put(ScanOutline(session.Result()));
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
    const CScanResult& result = session.Result();
    CUtf8Writer out(stdout);
    // Writes one text followed by a line feed.
    auto line = [&](const std::u16string& text) {
        out.Put(text);
        out.PutChar('\n');
    };
    // default is the plain table listing, used when neither --queries nor --relationships is
    // given.
    switch (options.listing) {
    case CliOptions::Listing::Queries:
        for (const ScannedQuery& query : result.queries)
            line(query.listedName);
        break;
    case CliOptions::Listing::Relationships:
        for (const ScannedRelationship& relationship : result.relationships)
            line(RelationshipLine(relationship));
        break;
    default:
        for (const ScannedTable& table : result.tables) {
            // Only the tables that IsListedTable accepts are printed.
            if (!IsListedTable(table))
                continue;
            std::u16string text = table.listedName;
            // With --details, each stored-object column adds a tab and its text; a table without
            // such columns prints its name alone. The counts are read through the session's frame
            // core, one table at a time.
            if (options.details)
                for (const StoredObjectColumn& column : CountStoredObjects(session.m_core, table))
                    text += u"\t" + StoredObjectText(column);
            line(text);
        }
        break;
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
    // QUERY comes from positional[1]. Exit status 3 for an unknown query sets this case apart from
    // 1, a failed scan.
    const ScannedQuery* query = session.FindQuery(options.positional[1], options);
    if (query == nullptr)
        return 3;
    CUtf8Writer out(stdout);
    // The SQL is rebuilt from the scan result by the query's id, not by its name.
    out.Put(QuerySqlText(session.Result(), query->id));
    out.PutChar('\n');
    return 0;
}
