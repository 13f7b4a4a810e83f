#pragma once
// The options of the commands: one parser for all of them. The scan options mirror the viewer's
// scan options dialog and its defaults; the others belong to single commands.

#include <optional>
#include <string>
#include <vector>

#include "cli/Commands.h"

struct CliOptions {
    // ---- scan options ----
    int modeIndex = 0;          // 0 standard (the catalog), 1 advanced (the page scan)
    int versionChoice = 0;      // 0 auto, 1 Jet 3, 2 Jet 4
    bool systemTables = false;  // list the MSys... tables too
    bool hideDeleted = false;   // leave deleted rows (and deleted objects) out
    int codePage = 0;           // text of a Jet 3 file: 0 the header's code page, else this one
    // Where the password of an encrypted file is read: a file's first line, "-" standard input.
    std::optional<std::string> passwordFile;

    // ---- scan ----
    std::string saveLog;  // also write the log file here

    // ---- records ----
    enum class Format { Csv, Tsv, Json };
    enum class Binary { Hex, Base64, Omit };
    Format format = Format::Csv;
    bool dataValues = false;              // --values data
    std::optional<std::string> nullText;  // --null TEXT
    std::optional<Binary> binary;         // --binary
    bool oleFiles = false;                // --ole file: an OLE cell as its unwrapped file's name and size
    bool oleGiven = false;                // --ole was given
    bool noHeader = false;
    std::optional<char> delimiter;

    // ---- tables ----
    enum class Listing { Tables, Queries, Relationships };
    Listing listing = Listing::Tables;
    bool details = false;  // --details: each table's attachment, multi-value and OLE columns

    std::vector<std::string> positional;
};

// Groups of options that a command takes besides --help and --version.
enum CliOptionGroup : unsigned {
    kOptScan = 1u << 0,         // --mode, --file-version, --system-tables, --code-page, --password-file
    kOptHideDeleted = 1u << 1,  // --hide-deleted
    kOptSaveLog = 1u << 2,      // --save-log
    kOptRecords = 1u << 3,      // --format, --no-header, --delimiter
    kOptDataValues = 1u << 4,   // --values, --null, --binary, --ole
    kOptListing = 1u << 5,      // --queries, --relationships, --details
};

struct CliCommand {
    const char* name;
    std::string help;                      // the whole --help text
    std::vector<const char*> positionals;  // names of the arguments, in order ("FILE", "TABLE")
    unsigned groups = 0;
    size_t optionalPositionals = 0;        // how many of the last positionals may be left out
};

// Done: --help or --version was answered on standard output. Usage: a usage error went to
// standard error.
enum class CliParse { Run, Done, Usage };

CliParse ParseCliOptions(const Args& args, const CliCommand& command, CliOptions& options);
// The exit status of a parse that ends the command (0 after the help or the version, 2 after
// a usage error), or -1 when the command runs.
int CliParseExitStatus(CliParse parse);

// A usage error: one line naming the problem, then where the help is. Returns 2, the exit
// status of usage errors. An empty command points to the general help.
int UsageError(const std::string& command, const std::string& problem);

// "pagelens-cli (Veltra Pagelens) 20.0" and a line feed.
void PrintVersion();

// The help lines of the scan options (--mode, --file-version, --system-tables).
extern const char* const kScanOptionsHelp;
// The help lines of --help and --version, which every command takes.
extern const char* const kGeneralOptionsHelp;
// The closing lines of every command's help: the exit statuses.
extern const char* const kExitStatusHelp;
