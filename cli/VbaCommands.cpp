// pagelens-cli objects and vba: one scan run through the frame core, then the application
// objects that the result lists, or the VBA project that the file holds.

#include "cli/VbaCommands.h"

#include <cstdio>

#include "catalog/ObjectTexts.h"
#include "cli/CliOptions.h"
#include "cli/CliSession.h"
#include "cli/Utf8Writer.h"
#include "export/ExportTarget.h"
#include "export/FieldWriters.h"
#include "export/VbaFolder.h"
#include "reader/TextUtil.h"

namespace {

// Help line for the objects command's --hide-deleted.
const char* const kObjectsDeletedHelp =
    "  --hide-deleted       leave out the objects that the catalog marks as deleted\n"
    "                       (otherwise listed as \"NAME (deleted)\")\n";

// --format is named in this help text, but RunObjectsCommand takes it out of the arguments itself
// before ParseCliOptions sees them.
const CliCommand kObjects{
    "objects",
    std::string("Usage: pagelens-cli objects FILE [options]\n"
                "Prints the forms, reports, macros and modules of FILE, one per line: the kind\n"
                "(form, report, macro, module), the name, the creation and the modification date\n"
                "(YYYY-MM-DD HH:MM:SS), separated by tabs. Access's temporary objects (names that\n"
                "begin with \"~\") are listed with --system-tables only.\n"
                "\nOptions:\n"
                "  --format F           text (default) or json: an array of objects with the keys\n"
                "                       kind, name, created, modified (null when unknown), deleted\n") +
        kObjectsDeletedHelp + kScanOptionsHelp + kGeneralOptionsHelp + kExitStatusHelp,
    {"FILE"},
    kOptScan | kOptHideDeleted};

// Usage text shared by both forms of vba; kVbaFolder and kVbaJson differ only in their
// positionals.
const char* const kVbaHead =
    "Usage: pagelens-cli vba FILE OUT [options]\n"
    "       pagelens-cli vba FILE --format json [options]\n"
    "Writes the source of every VBA module of FILE into the folder OUT: NAME.bas for a\n"
    "standard module, NAME.cls for a class module (the modules of forms and reports, Form_x\n"
    "and Report_x, included), UTF-8 text as Access stores it (its Attribute lines included),\n"
    "and project.json with the project's name, code page and references and each module's\n"
    "kind and file. The source is found through the project's \"dir\" index; when that is\n"
    "damaged, the module streams are searched for it. OUT is written under a temporary\n"
    "name beside it and takes its name only when complete; FILE is never written.\n"
    "\nOptions:\n"
    "  --crlf               CR LF line ends (default: LF)\n"
    "  --force              replace an existing OUT\n"
    "  --format json        print the project and every module's source as one JSON\n"
    "                       document instead (no OUT)\n";
const char* const kVbaExitHelp = "\nExit status: 0 done, 1 failed (the reason is printed), 2 usage error.\n";

// Folder form: FILE and OUT are both required. vba does not offer --hide-deleted.
const CliCommand kVbaFolder{"vba", std::string(kVbaHead) + kScanOptionsHelp + kGeneralOptionsHelp + kVbaExitHelp,
                            {"FILE", "OUT"}, kOptScan};
// JSON form: the same help text, but only FILE, so no OUT is needed when --format json is given.
const CliCommand kVbaJson{"vba", kVbaFolder.help, {"FILE"}, kOptScan};

// Lowers ASCII letters only and leaves every other byte as it is, for example "JSON" becomes
// "json". This makes --format values case-insensitive.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// format stays empty when --format is not given; force and crlf are set only by vba.
struct OwnOptions {
    std::string format;
    bool force = false;
    bool crlf = false;
};

// Takes this command's own options out of the arguments; -1 when the command runs, else the
// exit status of a usage error.
int TakeOwnOptions(const Args& args, const char* command, bool folderFlags, Args& rest, OwnOptions& own)
{
    // After "--", every argument passes to rest unchanged. "--" itself is passed on too, so
    // ParseCliOptions also sees the end of the options.
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Arguments of fewer than two characters (such as "-") or not starting with '-' are
        // positional and go to rest.
        if (optionsEnded || a.size() < 2 || a[0] != '-') {
            rest.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            rest.push_back(a);
            continue;
        }
        // Only "--" options are split at '='. For example "--format=JSON" gives the name
        // "--format" and the value "json", while "-f=x" keeps equals at npos and stays whole.
        const size_t equals = a.rfind("--", 0) == 0 ? a.find('=') : std::string::npos;
        const std::string name = a.substr(0, equals);
        // The value is taken after '=' or from the next argument, which ++i consumes.
        if (name == "--format") {
            if (equals != std::string::npos)
                own.format = Lower(a.substr(equals + 1));
            else if (i + 1 < args.size())
                own.format = Lower(args[++i]);
            else
                return UsageError(command, "option '--format' needs a value");
        } else if (folderFlags && (name == "--force" || name == "--crlf")) {
            // A value such as "--force=yes" is a usage error.
            if (equals != std::string::npos)
                return UsageError(command, "option '" + name + "' takes no value");
            (name == "--force" ? own.force : own.crlf) = true;
        } else if ((a == "--mode" || a == "--file-version" || a == "--code-page") && i + 1 < args.size()) {
            rest.push_back(a);
            rest.push_back(args[++i]);
        } else {
            rest.push_back(a);
        }
    }
    // Still -1 after --format was taken; the value itself is checked by the caller.
    return -1;
}

// Each message goes to standard error on its own line, prefixed with the program's name.
void PrintStderr(const std::string& line) { std::fprintf(stderr, "pagelens-cli: %s\n", line.c_str()); }

}  // namespace

int RunObjectsCommand(const Args& args)
{
    Args rest;
    OwnOptions own;
    if (int rc = TakeOwnOptions(args, "objects", false, rest, own); rc >= 0)
        return rc;
    // An empty format means text.
    if (!own.format.empty() && own.format != "text" && own.format != "json")
        return UsageError("objects", "unknown format '" + own.format + "' (text or json)");
    CliOptions options;
    // rest no longer holds --format and its value, so ParseCliOptions parses only the options that
    // kObjects lists.
    if (int rc = CliParseExitStatus(ParseCliOptions(rest, kObjects, options)); rc >= 0)
        return rc;
    CCliSession session;
    if (!session.Scan(options))
        return 1;
    const std::vector<ScannedObject>& objects = session.Result().objects;
    CUtf8Writer out(stdout);
    // A JSON array with one object per line, indented by two blanks. Only elements after the first
    // are preceded by a comma.
    if (own.format == "json") {
        out.PutChar('[');
        for (size_t i = 0; i < objects.size(); ++i) {
            const ScannedObject& object = objects[i];
            out.PutUtf8(i == 0 ? "\n  {\"kind\": \"" : ",\n  {\"kind\": \"");
            out.PutUtf8(ObjectKindWord(object.kind));
            out.PutUtf8("\", \"name\": ");
            PutJsonString(out, std::u16string_view(object.name));
            // Both dates go through the same steps: a key paired with a pointer to its text. An
            // empty text prints null, for example "created": null.
            for (const auto& [key, date] : {std::pair{"created", &object.created}, {"modified", &object.modified}}) {
                out.PutUtf8(", \"");
                out.PutUtf8(key);
                out.PutUtf8("\": ");
                if (date->empty())
                    out.PutUtf8("null");
                else
                    PutJsonString(out, std::u16string_view(*date));
            }
            // deleted is always written, as true or false, and closes the object.
            out.PutUtf8(object.deleted ? ", \"deleted\": true}" : ", \"deleted\": false}");
        }
        // No objects prints "[]" on one line; otherwise the closing bracket gets its own line.
        out.PutUtf8(objects.empty() ? "]\n" : "\n]\n");
        return 0;
    }
    // Text form: the listed name, then the dates as the scan holds them. An empty date leaves an
    // empty field between tabs.
    for (const ScannedObject& object : objects) {
        out.PutUtf8(ObjectKindWord(object.kind));
        out.PutChar('\t');
        out.Put(object.listedName);
        out.PutChar('\t');
        out.Put(object.created);
        out.PutChar('\t');
        out.Put(object.modified);
        out.PutChar('\n');
    }
    return 0;
}

int RunVbaCommand(const Args& args)
{
    Args rest;
    OwnOptions own;
    if (int rc = TakeOwnOptions(args, "vba", true, rest, own); rc >= 0)
        return rc;
    // Only json is accepted; an empty format means the folder form.
    if (!own.format.empty() && own.format != "json")
        return UsageError("vba", "unknown format '" + own.format + "' (json)");
    const bool json = own.format == "json";
    CliOptions options;
    // The JSON form parses with kVbaJson, so OUT is not required.
    if (int rc = CliParseExitStatus(ParseCliOptions(rest, json ? kVbaJson : kVbaFolder, options)); rc >= 0)
        return rc;
    CCliSession session;
    if (!session.Scan(options))
        return 1;
    // The project is taken from the frame core after the scan.
    const VbaProject& project = session.m_core.FileVbaProject();
    // The project's log and note are printed, prefixed with FILE, before the storageFound check,
    // so the reason for a failure appears even when nothing is written.
    for (const std::string& line : project.log)
        PrintStderr(options.positional[0] + ": " + line);
    if (!project.note.empty())
        PrintStderr(options.positional[0] + ": " + project.note);
    // Without a project (none in the file, or an Access 97 one that is not decoded) nothing is
    // written and the run fails with the reason above.
    if (!project.storageFound)
        return 1;
    if (json) {
        // The whole document is built in memory and written at once. The exit status then depends
        // on whether the flush of stdout succeeds.
        const std::string text = VbaProjectJson(project, true, own.crlf);
        std::fwrite(text.data(), 1, text.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    // Order needed: Prepare sets up the temporary path, WriteVbaFolder fills it, and Commit gives
    // OUT its name. On any failure the reason goes to standard error and the status is 1.
    CExportTarget target;
    // OUT, FILE, true and --force, in that order; with force false, an existing OUT is not
    // replaced (see the help).
    if (!target.Prepare(options.positional[1], options.positional[0], true, own.force)) {
        PrintStderr(target.Error());
        return 1;
    }
    std::string error;
    if (!WriteVbaFolder(project, target.TemporaryPath(), own.crlf, error)) {
        PrintStderr(error);
        return 1;
    }
    if (!target.Commit()) {
        PrintStderr(target.Error());
        return 1;
    }
    return 0;
}
