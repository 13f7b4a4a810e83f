/*
 * Checks in order that no run is in progress, that a file has been scanned and that its VBA
 * project storage was found, and only then writes the folder; each failed check sets the user
 * message and returns its own result, so `message` is filled on every path.
 */
#include "export/VbaSaveCommand.h"

#include "catalog/FrameCore.h"
#include "export/VbaFolder.h"
#include "reader/TextUtil.h"

VbaSaveResult SaveVbaModules(CFrameCore& core, const std::string& folder, std::string& message)
{
    if (core.IsBusy()) {
        message = U16ToUtf8(MSG_STOP_RUNNING_FIRST);
        return VbaSaveResult::Busy;
    }
    if (!core.Reader() || !core.Result().scanned) {
        message = U16ToUtf8(MSG_SELECT_FILE_TO_RECOVER);
        return VbaSaveResult::NothingScanned;
    }
    const VbaProject& project = core.FileVbaProject();
    if (!project.storageFound) {
        message = "No VBA modules were saved: " + project.note + ".";
        return VbaSaveResult::NoProject;
    }
    std::string error;
    if (!WriteVbaFolder(project, folder, false, error)) {
        message = "Saving the VBA modules failed: " + error;
        return VbaSaveResult::Failed;
    }
    // On success the module count comes first, and any project note is appended too.
    message = std::to_string(project.modules.size()) + " VBA module(s) saved to " + folder + ".";
    if (!project.note.empty())
        message += " " + project.note + ".";
    return VbaSaveResult::Saved;
}
