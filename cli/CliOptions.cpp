/*
 * Parses one command's arguments into CliOptions, checking each option against a single table in
 * which every option carries the group bit that lets a command accept it. ParseCliOptions reads
 * the arguments left to right. Positionals are collected, --help and --version are answered at
 * once, and every other option is looked up, checked against the command's groups, given its value
 * from '=' or the next argument, and passed to Apply to be validated and stored. After all
 * arguments are read, CheckCombination rejects options that conflict and the positional count is
 * checked. Every error goes through UsageError and ends as CliParse::Usage.
 */
#include "cli/CliOptions.h"

#include <cstdio>

#include "reader/CodePageText.h"
#include "cmake/PagelensVersion.h"
#include "reader/SelectReader.h"

// Descriptions start at one fixed column and continuation lines are indented to it, so a new entry
// must keep the same alignment to read as part of the table.
const char* const kScanOptionsHelp =
    "  --mode M             standard (default): find the tables through the database's own\n"
    "                       catalog; advanced: list every table definition that a scan of all\n"
    "                       pages finds, named \"Table N\" after its page (for a damaged catalog)\n"
    "  --file-version V     auto (default): tell the format from the file header; 97: read the\n"
    "                       file as Jet 3 (Access 97); 2000, 2003, 2007, 2010, 2013, 2016 or\n"
    "                       2019: read it as Jet 4, the format of every Access version from 2000\n"
    "                       on (the same reader serves all of them)\n"
    "  --system-tables      include the system tables (names beginning with MSys)\n"
    "  --code-page N        read the text of an Access 97 file in Windows code page N (874, 932,\n"
    "                       936, 949, 950, 1250 to 1258) instead of the one its header names\n"
    "  --password-file F    the password of a file encrypted with one (Access 2007 and later):\n"
    "                       the first line of file F ('-': of standard input). Without it the\n"
    "                       password is taken from the environment variable PAGELENS_PASSWORD,\n"
    "                       else asked for without echo when standard input is a terminal. No\n"
    "                       option takes the password itself: it would show in the process list\n";

const char* const kGeneralOptionsHelp =
    "  --help               show this help and exit\n"
    "  --version            show the version and exit\n"
    "\n"
    "Options take their value as '--option value' or '--option=value'; values such as\n"
    "'advanced' or 'JSON' may be written in any case. '--' ends the options, so a FILE or\n"
    "TABLE that begins with '-' can follow it.\n";

// The status 2 listed here is the value UsageError returns and CliParseExitStatus gives for
// CliParse::Usage.
const char* const kExitStatusHelp =
    "\nExit status: 0 done, 1 the file could not be read, 2 usage error, 3 no such table or query.\n";

namespace {

// Only ASCII A to Z are folded, so keyword comparisons do not depend on the locale; any other
// byte, including UTF-8 bytes, passes through unchanged.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// group is one CliOptionGroup bit, and a command accepts the option only when that bit is set in
// its groups mask; takesValue decides whether the parser consumes '=value' or the next argument.
struct OptionDef {
    const char* name;
    unsigned group;
    bool takesValue;
};

// Names are matched exactly and case-sensitively, so a name missing here is reported as unknown
// even if Apply has a branch for it; --help, -h and --version are handled before this table is
// searched.
const OptionDef kOptionDefs[] = {
    {"--mode", kOptScan, true},
    {"--file-version", kOptScan, true},
    {"--system-tables", kOptScan, false},
    {"--code-page", kOptScan, true},
    {"--password-file", kOptScan, true},
    {"--hide-deleted", kOptHideDeleted, false},
    {"--save-log", kOptSaveLog, true},
    {"--format", kOptRecords, true},
    {"--values", kOptDataValues, true},
    {"--null", kOptDataValues, true},
    {"--binary", kOptDataValues, true},
    {"--ole", kOptDataValues, true},
    {"--no-header", kOptRecords, false},
    {"--delimiter", kOptRecords, true},
    {"--queries", kOptListing, false},
    {"--relationships", kOptListing, false},
    {"--details", kOptListing, false},
};

// Linear search by the full name including its dashes; nullptr when no entry matches.
const OptionDef* FindOptionDef(const std::string& name)
{
    for (const auto& option : kOptionDefs)
        if (name == option.name)
            return &option;
    return nullptr;
}

// Applies one option; returns the problem, or an empty text when the value was taken.
std::string Apply(const std::string& name, const std::string& value, CliOptions& options, bool& sawQueries,
                  bool& sawRelationships)
{
    // Keyword values are compared in lower case, so 'JSON' selects json; free values such as the
    // null text, file names and the delimiter are stored as given.
    const std::string v = Lower(value);
    if (name == "--mode") {
        if (v == "standard")
            options.modeIndex = 0;
        else if (v == "advanced")
            options.modeIndex = 1;
        else
            return "unknown mode '" + value + "' (standard or advanced)";
    } else if (name == "--file-version") {
        // Every year from 2000 on stores the same choice: '2016' and '2000' both give
        // VERSION_ACCESS_2000.
        if (v == "auto")
            options.versionChoice = VERSION_AUTO_DETECT;
        else if (v == "97")
            options.versionChoice = VERSION_ACCESS_97;
        else if (v == "2000" || v == "2003" || v == "2007" || v == "2010" || v == "2013" || v == "2016" ||
                 v == "2019")
            options.versionChoice = VERSION_ACCESS_2000;
        else
            return "unknown file version '" + value + "' (auto, 97, 2000, 2003, 2007, 2010, 2013, 2016 or 2019)";
    } else if (name == "--system-tables") {
        options.systemTables = true;
    } else if (name == "--hide-deleted") {
        options.hideDeleted = true;
    } else if (name == "--code-page") {
        // Only one to four decimal digits reach std::stoi, so it cannot throw on letters or
        // overflow; '1251' becomes 1251, while '12a' or the five-digit '65001' become 0.
        const bool digits = !value.empty() && value.size() <= 4 && value.find_first_not_of("0123456789") == std::string::npos;
        const int codePage = digits ? std::stoi(value) : 0;
        // 1252 is let through on its own, besides whatever IsConvertedCodePage accepts.
        if (codePage != 1252 && !IsConvertedCodePage(static_cast<uint16_t>(codePage)))
            return "unsupported code page '" + value + "' (874, 932, 936, 949, 950 or 1250 to 1258)";
        options.codePage = codePage;
    } else if (name == "--password-file") {
        // An empty value can arrive as '--password-file=' or as an empty next argument.
        if (value.empty())
            return "option '--password-file' needs a file name ('-' for standard input)";
        options.passwordFile = value;
    } else if (name == "--save-log") {
        if (value.empty())
            return "option '--save-log' needs a file name";
        options.saveLog = value;
    } else if (name == "--format") {
        if (v == "csv")
            options.format = CliOptions::Format::Csv;
        else if (v == "tsv")
            options.format = CliOptions::Format::Tsv;
        else if (v == "json")
            options.format = CliOptions::Format::Json;
        else
            return "unknown format '" + value + "' (csv, tsv or json)";
    } else if (name == "--values") {
        if (v == "data")
            options.dataValues = true;
        else if (v == "display")
            options.dataValues = false;
        else
            return "unknown kind of values '" + value + "' (data or display)";
    } else if (name == "--null") {
        // Any text, even an empty one, is stored; its presence is what CheckCombination tests.
        options.nullText = value;
    } else if (name == "--binary") {
        if (v == "hex")
            options.binary = CliOptions::Binary::Hex;
        else if (v == "base64")
            options.binary = CliOptions::Binary::Base64;
        else if (v == "omit")
            options.binary = CliOptions::Binary::Omit;
        else
            return "unknown binary form '" + value + "' (hex, base64 or omit)";
    } else if (name == "--ole") {
        // oleGiven records that the option appeared at all: 'bytes' leaves oleFiles at its default
        // false, which alone could not tell CheckCombination that --ole was given.
        if (v == "bytes")
            options.oleFiles = false;
        else if (v == "file")
            options.oleFiles = true;
        else
            return "unknown form of OLE objects '" + value + "' (bytes or file)";
        options.oleGiven = true;
    } else if (name == "--no-header") {
        options.noHeader = true;
    } else if (name == "--delimiter") {
        // "\t" is taken for a tab, which is awkward to type in a shell.
        const std::string d = value == "\\t" ? std::string("\t") : value;
        // The value must be exactly one ASCII byte and may not be the double quote, CR, LF or NUL;
        // because of the conversion above, typing backslash-t gives a tab.
        if (d.size() != 1 || static_cast<unsigned char>(d[0]) >= 0x80 || d[0] == '"' || d[0] == '\r' ||
            d[0] == '\n' || d[0] == '\0')
            return "the delimiter must be one ASCII character other than a double quote or a line end, not '" +
                   value + "'";
        options.delimiter = d[0];
    } else if (name == "--queries") {
        // sawQueries and sawRelationships are kept apart from listing, because listing keeps only
        // the last of the two and could not show that both were given.
        sawQueries = true;
        options.listing = CliOptions::Listing::Queries;
    } else if (name == "--relationships") {
        sawRelationships = true;
        options.listing = CliOptions::Listing::Relationships;
    } else if (name == "--details") {
        options.details = true;
    }
    // An empty string means the option was taken; flags with nothing to check reach here directly.
    return {};
}

// The checks between options, once all were read.
std::string CheckCombination(const CliOptions& options, bool sawQueries, bool sawRelationships)
{
    // Runs only after every argument is read, so option order does not matter: '--null X --values
    // data' passes, while '--null X' alone fails because dataValues defaults to false. The first
    // failing rule is the one reported.
    if (sawQueries && sawRelationships)
        return "'--queries' and '--relationships' cannot be combined";
    if (!options.dataValues && options.nullText)
        return "'--null' needs '--values data'";
    if (!options.dataValues && options.binary)
        return "'--binary' needs '--values data'";
    if (!options.dataValues && options.oleGiven)
        return "'--ole' needs '--values data'";
    if (options.details && options.listing != CliOptions::Listing::Tables)
        return "'--details' applies to the table list";
    if (options.format == CliOptions::Format::Json && options.noHeader)
        return "'--no-header' applies to csv and tsv";
    // delimiter is optional, so any delimiter that was given, even a comma, is refused with tsv or
    // json.
    if (options.format != CliOptions::Format::Csv && options.delimiter)
        return "'--delimiter' applies to csv";
    return {};
}

}  // namespace

int UsageError(const std::string& command, const std::string& problem)
{
    // With an empty command the hint is the bare '--help'; otherwise the command name and a space
    // come before it.
    std::fprintf(stderr, "pagelens-cli: %s\nTry 'pagelens-cli %s%s--help' for more information.\n", problem.c_str(),
                 command.c_str(), command.empty() ? "" : " ");
    return 2;
}

void PrintVersion()
{
    std::printf("pagelens-cli (Veltra Pagelens) %s\n", PAGELENS_VERSION);
}

CliParse ParseCliOptions(const Args& args, const CliCommand& command, CliOptions& options)
{
    bool optionsEnded = false;
    bool sawQueries = false;
    bool sawRelationships = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Everything after '--', every argument not starting with '-', and a lone '-' are
        // positionals.
        if (optionsEnded || a.size() < 2 || a[0] != '-') {
            options.positional.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        // --help and --version answer as soon as they are met, so arguments after them are never
        // checked; errors in earlier arguments have already returned.
        if (a == "--help" || a == "-h") {
            std::fputs(command.help.c_str(), stdout);
            return CliParse::Done;
        }
        if (a == "--version") {
            PrintVersion();
            return CliParse::Done;
        }
        // Only arguments starting with '--' are split, at the first '=': '--format=json' gives
        // name '--format' and value 'json', '--null==' gives value '=', and '-x=1' keeps its whole
        // text as the name and fails as unknown.
        const size_t equals = a.rfind("--", 0) == 0 ? a.find('=') : std::string::npos;
        const std::string name = a.substr(0, equals);
        const OptionDef* option = FindOptionDef(name);
        if (option == nullptr) {
            UsageError(command.name, "unknown option '" + name + "'");
            return CliParse::Usage;
        }
        // The option's group bit must be set in the command's mask.
        if ((option->group & command.groups) == 0) {
            const std::string why = name == "--hide-deleted" ? " (it reads no rows)" : "";
            UsageError(command.name, "option '" + name + "' does not apply to " + command.name + why);
            return CliParse::Usage;
        }
        std::string value;
        if (option->takesValue) {
            if (equals != std::string::npos) {
                value = a.substr(equals + 1);
            } else if (i + 1 < args.size()) {
                // The next argument is taken as the value even when it starts with '-', so '--null
                // --format' sets the null text to '--format'.
                value = args[++i];
            } else {
                UsageError(command.name, "option '" + name + "' needs a value");
                return CliParse::Usage;
            }
        } else if (equals != std::string::npos) {
            // A flag written with '=', such as '--details=1', is refused rather than ignored.
            UsageError(command.name, "option '" + name + "' takes no value");
            return CliParse::Usage;
        }
        if (std::string problem = Apply(name, value, options, sawQueries, sawRelationships); !problem.empty()) {
            UsageError(command.name, problem);
            return CliParse::Usage;
        }
    }
    if (std::string problem = CheckCombination(options, sawQueries, sawRelationships); !problem.empty()) {
        UsageError(command.name, problem);
        return CliParse::Usage;
    }
    // The last optionalPositionals names may be left out: with FILE and TABLE and one optional,
    // FILE alone gives 1 + 1, which is not below 2, so it passes; no argument gives 0 + 1 < 2, and
    // the message names positionals[0], FILE.
    if (options.positional.size() + command.optionalPositionals < command.positionals.size()) {
        UsageError(command.name, std::string("missing ") + command.positionals[options.positional.size()]);
        return CliParse::Usage;
    }
    // The first surplus argument is the one named in the message.
    if (options.positional.size() > command.positionals.size()) {
        UsageError(command.name, "unexpected argument '" + options.positional[command.positionals.size()] + "'");
        return CliParse::Usage;
    }
    return CliParse::Run;
}

// Run maps to -1, which tells the caller to go on with the command.
int CliParseExitStatus(CliParse parse)
{
    switch (parse) {
    case CliParse::Done:
        return 0;
    case CliParse::Usage:
        return 2;
    case CliParse::Run:
        break;
    }
    return -1;
}
