#pragma once
// The viewer's "Save Recovered Data..." command: the formats its dialog offers, when the
// command may run, the question before an existing target is replaced, and the save itself on
// the frame core's worker with the progress bar, Stop and the log, ending in a message box
// that says what happened. The last target is a PostgreSQL server: its "path" is a connection
// URI, and what exists there is checked by the load itself.

#include <array>
#include <string>

#include "export/RecoveredDataExport.h"

class CFrameCore;

// One entry of the dialog's format list.
struct SaveFormatChoice {
    const char16_t* label;
    ExportFormat format;
    SqlDialect dialect;
    bool folder;         // the target is a folder (chosen with a folder chooser)
    const char* suffix;  // the ending of a target path of this format ("" for folders and servers)
};

// In the order the dialog lists them.
extern const std::array<SaveFormatChoice, 6> kSaveFormatChoices;

// The request for the choice at `index` of kSaveFormatChoices.
ExportRequest MakeSaveRequest(const std::string& outPath, size_t index, bool includeDeleted);

// A default target beside the database: its name with the format's ending, or "NAME-csv" /
// "NAME-tsv" for the folders; empty for a server.
std::string DefaultSavePath(const std::string& databasePath, size_t index);

// After a scan, while no work runs.
bool CanSaveRecoveredData(const CFrameCore& core);

// The command after the dialog was accepted (user-interface thread): asks before an existing
// target file or folder is replaced, then starts the save on the worker of what the tree has
// ticked. A password of the request is wiped once the save has used it. True when the save
// was started.
bool StartSaveRecoveredData(CFrameCore& core, ExportRequest request);

// The closing message of a save; a connection URI is named without its password.
std::u16string SaveOutcomeMessage(ExportResult result, const CRecoveredDataExport& save,
                                  const std::string& outPath);
