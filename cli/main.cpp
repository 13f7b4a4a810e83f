// pagelens-cli: the headless front end of the viewer.

#include <cstdio>
#include <string>

#include "cli/CliOptions.h"
#include "cli/Commands.h"
#include "cli/ExportCommands.h"
#include "cli/VbaCommands.h"

namespace {

// name is matched against argv[1], run gets the arguments after the command, and summary is the
// line in the usage text.
struct Command {
    const char* name;
    int (*run)(const Args&);
    const char* summary;
};

// The usage text lists the commands in this order. Lookup in main walks the array and runs the
// first exact match.
const Command kCommands[] = {
    {"info", RunInfoCommand, "the generation, page geometry, encoding and table-definition pages"},
    {"tables", RunTablesCommand, "the table names, one per line (--queries, --relationships: those)"},
    {"records", RunRecordsCommand, "the rows of one table as CSV, TSV or JSON"},
    {"sql", RunSqlCommand, "the SQL text rebuilt for one saved query"},
    {"tree", RunTreeCommand, "the tables with their indexes, the queries and the relationships"},
    {"scan", RunScanCommand, "the log of a scan run, then the tree"},
    {"export", RunExportCommand, "saves the recovered tables: SQLite database, SQL script or CSV/TSV folder"},
    {"schema", RunSchemaCommand, "the DDL of the export: tables, keys, indexes and foreign keys"},
    {"objects", RunObjectsCommand, "the forms, reports, macros and modules, with their dates"},
    {"vba", RunVbaCommand, "the source of every VBA module, as .bas and .cls files"},
    {"extract", RunExtractCommand, "the attachments and OLE objects as the files they hold"},
};

void PrintUsage()
{
    std::printf("Usage: pagelens-cli COMMAND FILE [options]\n"
                "Reads a Microsoft Access database file (.mdb, .accdb) and prints what it holds. The\n"
                "file is only read, never written, and many runs may read it at once; while the\n"
                "Pagelens viewer has it open, runs are refused.\n\n"
                "Commands:\n");
    for (const auto& c : kCommands)
        std::printf("  %-8s %s\n", c.name, c.summary);
    std::printf("\n"
                "  --help     show this help and exit\n"
                "  --version  show the version and exit\n"
                "\nRun 'pagelens-cli COMMAND --help' for the options of a command.\n");
}

}  // namespace

int main(int argc, char** argv)
{
    // Without a command, the usage error names no command.
    if (argc < 2)
        return UsageError("", "missing command");
    const std::string name = argv[1];
    // Three spellings of help are accepted, and only in the command's place.
    if (name == "--help" || name == "-h" || name == "help") {
        PrintUsage();
        return 0;
    }
    if (name == "--version") {
        PrintVersion();
        return 0;
    }
    // The command's arguments leave out the program name and the command itself.
    Args args(argv + 2, argv + argc);
    // The comparison is exact and case-sensitive, so "Tables" is not found.
    for (const auto& c : kCommands)
        if (name == c.name)
            return c.run(args);
    // A leading '-' means an option was given before any command. For example "pagelens-cli --foo"
    // reports an unknown option rather than an unknown command.
    if (!name.empty() && name[0] == '-')
        return UsageError("", "unknown option '" + name + "' (a command comes first)");
    return UsageError("", "unknown command '" + name + "'");
}
