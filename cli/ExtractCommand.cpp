// pagelens-cli extract: the attachments and OLE objects of a file's tables written out as the
// files the user put in, with a manifest.

#include <signal.h>

#include <cstdio>
#include <filesystem>

#include "cli/CliOptions.h"
#include "cli/CliSession.h"
#include "cli/Commands.h"
#include "cli/ProgressLine.h"
#include "export/ExportTarget.h"
#include "export/StoredFiles.h"
#include "reader/TextUtil.h"

namespace {

// FILE and OUT come first. TABLE and COLUMN narrow the extraction when they are given.
const CliCommand kExtract{
    "extract",
    std::string("Usage: pagelens-cli extract FILE OUT [TABLE [COLUMN]] [options]\n"
                "Writes every attachment and OLE object of the tables of FILE (or of TABLE, or of\n"
                "its column COLUMN) into the folder OUT as the files they hold:\n"
                "  OUT/TABLE/COLUMN/ROW/NAME   an attachment, NAME its stored file name\n"
                "  OUT/TABLE/COLUMN/ROW.EXT    an OLE object unwrapped (a Paint picture as .bmp, a\n"
                "                              package under its own file name, a Word or Excel\n"
                "                              document, a PDF, PNG, JPEG, GIF or TIFF file; .bin\n"
                "                              when the content is not known)\n"
                "ROW is the row's primary key (values joined by '_'), else its line in the records.\n"
                "Names are made safe: separators and control characters become '_', a leading dot\n"
                "gets a '_' before it, and a name that repeats gets \" (2)\". OUT/manifest.csv lists\n"
                "table, column, row, kind, file, size and source of every file. A damaged value is\n"
                "written as far as it reads, and named on standard error. OUT is written under a\n"
                "temporary name beside it and takes its name only when complete.\n"
                "\nOptions:\n"
                "  --force              replace an existing OUT that is not empty\n"
                "  --hide-deleted       leave out the rows marked as deleted\n") +
        kScanOptionsHelp + kGeneralOptionsHelp +
        "\nExit status: 0 done, 1 failed (the reason is printed), 2 usage error, 3 no such table or\n"
        "column.\n",
    {"FILE", "OUT", "TABLE", "COLUMN"},
    kOptScan | kOptHideDeleted,
    2};

// True only for an existing directory with no entries where neither check reported an error. A
// missing path gives false.
bool EmptyFolder(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_directory(path, error) && std::filesystem::is_empty(path, error) && !error;
}

void PrintError(const std::string& text) { std::fprintf(stderr, "pagelens-cli: %s\n", text.c_str()); }

}  // namespace

// --force is not known to the common parser, so it is taken out here. A "--force" after "--" is
// kept as a positional.
int RunExtractCommand(const Args& args)
{
    Args rest;
    bool force = false;
    bool optionsEnded = false;
    for (const std::string& a : args) {
        if (!optionsEnded && a == "--force")
            force = true;
        else
            rest.push_back(a);
        // Set after the check, so "--" itself is passed on and the common parser also sees where
        // the options end.
        optionsEnded = optionsEnded || a == "--";
    }
    CliOptions options;
    if (const int status = CliParseExitStatus(ParseCliOptions(rest, kExtract, options)); status >= 0)
        return status;
    ::signal(SIGXFSZ, SIG_IGN);

    CCliSession session;
    if (!session.Scan(options))
        return 1;
    StoredFilesRequest request;
    // The third positional narrows the request to one table. FindTable prints why when there is no
    // such table.
    if (options.positional.size() > 2) {
        const ScannedTable* table = session.FindTable(options.positional[2], options);
        if (table == nullptr)
            return 3;
        request.tables.push_back(table->listedName);
        if (options.positional.size() > 3) {
            const std::u16string column = Utf8ToU16(options.positional[3]);
            // Looks for the column by its exact UTF-8 name and keeps the first match. There is no
            // fallback that ignores case.
            const ScannedColumn* found = nullptr;
            for (const ScannedColumn& c : table->columns)
                if (found == nullptr && U16ToUtf8(c.name) == options.positional[3])
                    found = &c;
            if (found == nullptr) {
                PrintError(options.positional[0] + ": no column '" + options.positional[3] + "' in table '" +
                           U16ToUtf8(table->listedName) + "'");
                return 3;
            }
            // Stores the column's name as it is held in the table, not as it was typed.
            request.column = found->name;
        }
    }

    const std::string& out = options.positional[1];
    CExportTarget target;
    // Replacing OUT is allowed only with --force or when OUT is an empty folder; an existing OUT
    // with content is refused.
    if (!target.Prepare(out, options.positional[0], true, force || EmptyFolder(out))) {
        PrintError(target.Error());
        return 1;
    }
    // Files are written under the temporary path, so OUT is untouched until Commit succeeds.
    request.folder = target.TemporaryPath();
    CProgressLine progress(session.m_ui);
    // The same log is used by the interface and the extractor. It clears the progress line before
    // each message, including the notes on damaged values.
    const auto log = [&](const std::u16string& line) {
        progress.Clear();
        std::fprintf(stderr, "%s\n", U16ToUtf8(line).c_str());
    };
    session.m_ui.m_onLogLine = log;
    session.m_ui.m_onProgress = [&] { progress.Draw(); };
    const StoredFilesResult result = ExtractStoredFiles(session.m_core, request, log);
    progress.Clear();
    if (!result.ok) {
        PrintError(result.error.empty() ? "the extraction was stopped" : result.error);
        return 1;
    }
    // Commit gives the temporary folder OUT's name only after a complete extraction. A failure
    // here is reported and exits with 1.
    if (!target.Commit()) {
        PrintError(target.Error());
        return 1;
    }
    // The count of written files goes to standard error, keeping standard output free.
    std::fprintf(stderr, "%llu files written to %s\n", static_cast<unsigned long long>(result.files), out.c_str());
    return 0;
}
