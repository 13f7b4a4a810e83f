/*
 * Runs the viewer's save command. It maps a dialog choice to a request and a default target,
 * refuses while work runs, and asks before an existing target is replaced. It then starts the save
 * on the worker, which restores the shown table, clears the running state and reports the outcome
 * in a message box. The password moves into a shared string before the task is created, so the
 * request copied into the task carries none.
 */
#include "export/SaveCommand.h"

#include <sys/stat.h>

#include <memory>

#include "catalog/FrameCore.h"
#include "export/PostgresLoad.h"
#include "reader/TextUtil.h"

namespace {

// Overwrites a secret before its memory goes back.
void Wipe(std::string& secret)
{
    // Writing through a volatile pointer keeps the zeroing stores from being dropped as dead
    // writes before the clear.
    volatile char* p = secret.data();
    for (size_t i = 0; i < secret.size(); ++i)
        p[i] = 0;
    secret.clear();
}

}  // namespace

const std::array<SaveFormatChoice, 6> kSaveFormatChoices{{
    {u"SQLite database", ExportFormat::Sqlite, SqlDialect::PostgreSql, false, ".sqlite"},
    {u"SQL script for PostgreSQL", ExportFormat::SqlScript, SqlDialect::PostgreSql, false, ".sql"},
    {u"SQL script for SQLite", ExportFormat::SqlScript, SqlDialect::Sqlite, false, ".sql"},
    {u"CSV folder", ExportFormat::Csv, SqlDialect::PostgreSql, true, ""},
    {u"TSV folder", ExportFormat::Tsv, SqlDialect::PostgreSql, true, ""},
    {u"PostgreSQL server", ExportFormat::PostgresServer, SqlDialect::PostgreSql, false, ""},
}};

ExportRequest MakeSaveRequest(const std::string& outPath, size_t index, bool includeDeleted)
{
    const SaveFormatChoice& choice = kSaveFormatChoices.at(index);
    ExportRequest request;
    request.outPath = outPath;
    request.format = choice.format;
    request.dialect = choice.dialect;
    request.includeDeleted = includeDeleted;
    return request;
}

std::string DefaultSavePath(const std::string& databasePath, size_t index)
{
    const SaveFormatChoice& choice = kSaveFormatChoices.at(index);
    if (choice.format == ExportFormat::PostgresServer)
        return {};
    std::string base = databasePath;
    const size_t slash = base.find_last_of('/');
    // The dot is dropped only when it lies in the last path part and is not that part's first
    // character. So "/data/app.accdb" gives "/data/app", while a hidden "/data/.db" stays whole.
    const size_t dot = base.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1))
        base.erase(dot);
    if (choice.folder)
        return base + (choice.format == ExportFormat::Tsv ? "-tsv" : "-csv");
    return base + choice.suffix;
}

bool CanSaveRecoveredData(const CFrameCore& core)
{
    return core.Reader() != nullptr && core.Result().scanned && !core.IsBusy();
}

bool StartSaveRecoveredData(CFrameCore& core, ExportRequest request)
{
    if (core.IsBusy()) {
        core.Ui().MessageBox(MSG_STOP_RUNNING_FIRST, MsgButtons::Ok, MsgIcon::Information);
        return false;
    }
    if (!CanSaveRecoveredData(core) || request.outPath.empty())
        return false;
    struct stat existing {};
    const bool server = request.format == ExportFormat::PostgresServer;
    // lstat tests the path itself, so a dangling symbolic link still counts as existing. A forced
    // request skips the question, and server targets are checked by the load.
    if (!server && !request.force && ::lstat(request.outPath.c_str(), &existing) == 0) {
        const std::u16string question =
            Utf8ToU16(request.outPath) + u" already exists. Do you want to replace it?";
        if (core.Ui().MessageBox(question, MsgButtons::YesNo, MsgIcon::Question) != MsgResult::Yes)
            return false;
        request.force = true;
    }

    // The tree's check boxes choose what is saved.
    request.selection = core.TickedSelection();

    // The stop flag is cleared before the task starts, so a stop request left from earlier work
    // does not end this save at once.
    core.ClearStopRequest();
    core.SetRunning(1);
    core.Ui().ProgressShow(true);
    core.Ui().ProgressSetPos(0);
    // The password serves this one save: every copy of the task shares it, and it is wiped
    // as soon as the save is over.
    auto password = std::make_shared<std::string>(request.password);
    // The request is captured by copy into the task, so its password is wiped first and travels
    // only in the shared string.
    Wipe(request.password);
    core.StartWorkerTask([&core, request, password] {
        // The save walks every table through the reader's current definition; the table
        // that the record list shows gets its own back afterwards.
        const int32_t shownTable = core.CurrentTablePage();
        CRecoveredDataExport save(core);
        ExportRequest once = request;
        // The swap leaves the shared string empty, so the password lives in one copy while the
        // save uses it.
        once.password.swap(*password);
        const ExportResult result = save.SaveDatabase(once);
        Wipe(once.password);
        // These steps run after the save whatever its result, so the shown table, the running
        // state and the progress bar come back even after a failure or a stop.
        core.RestoreCurrentTable(shownTable);
        core.SetRunning(0);
        core.Ui().ProgressShow(false);
        core.ShowCaption(Utf8ToU16(core.Options().filePath));
        const std::u16string message = SaveOutcomeMessage(result, save, request.outPath);
        core.Ui().MessageBox(message, MsgButtons::Ok, MsgIcon::Information);
    });
    return true;
}

std::u16string SaveOutcomeMessage(ExportResult result, const CRecoveredDataExport& save, const std::string& outPath)
{
    // A connection URI is shown in its display form, without the password.
    const bool server = IsPostgresUri(outPath);
    const std::u16string path = Utf8ToU16(server ? PostgresUriForDisplay(outPath) : outPath);
    switch (result) {
    case ExportResult::Done:
        return u"Recovered data has been saved to " + path + u" (tables: " + DecimalText(save.TablesWritten()) +
               u", records: " + DecimalText(save.RowsWritten()) + u").";
    case ExportResult::Stopped:
        // Nothing of a stopped load into a server was committed.
        return u"Saving recovered data was stopped; " + path + (server ? u" was left as it was." : u" was not written.");
    case ExportResult::Failed:
        break;
    }
    return u"Recovered data could not be saved: " + Utf8ToU16(save.Error());
}
