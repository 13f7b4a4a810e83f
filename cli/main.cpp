// pagelens-cli: the headless front end of the viewer.

#include <cstdio>
#include <cstring>
#include <string>

#include "Commands.h"
#include "ExportCommands.h"
#include "ScanCommands.h"

namespace {

struct Command {
    const char* name;
    int (*run)(const Args&);
    const char* summary;
};

const Command kCommands[] = {
    {"info", RunInfoCommand, "page geometry, encoding and table-definition pages of a database file"},
    {"scan", RunScanCommand, "one scan run: the log lines, then the tree"},
    {"tree", RunTreeCommand, "one scan run: the tree only"},
    {"records", RunRecordsCommand, "the record grid of one table item (CSV, TSV or JSON)"},
    {"sql", RunSqlCommand, "the SQL text rebuilt for one saved query item"},
    {"export", RunExportCommand, "saves the recovered tables: SQLite database, SQL script or CSV/TSV folder"},
    {"schema", RunSchemaCommand, "the DDL of the export: tables, keys, indexes and foreign keys"},
};

void PrintUsage(FILE* out)
{
    std::fprintf(out,
                 "Usage: pagelens-cli COMMAND FILE [options]\n"
                 "Reads a Microsoft Access database file (.mdb, .accdb) read-only and prints what it holds.\n\n"
                 "Commands:\n");
    for (const auto& c : kCommands)
        std::fprintf(out, "  %-8s %s\n", c.name, c.summary);
    std::fprintf(out, "\nRun 'pagelens-cli COMMAND --help' for the options of a command.\n");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        PrintUsage(stderr);
        return 2;
    }
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        PrintUsage(stdout);
        return 0;
    }
    Args args(argv + 2, argv + argc);
    for (const auto& c : kCommands)
        if (name == c.name)
            return c.run(args);
    std::fprintf(stderr, "pagelens-cli: unknown command '%s'\n\n", name.c_str());
    PrintUsage(stderr);
    return 2;
}
