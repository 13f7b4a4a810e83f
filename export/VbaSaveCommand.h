#pragma once
// The viewer's "Save VBA Modules...": the modules of the scanned file's VBA project written
// into a chosen folder in the layout of `pagelens-cli vba`.

#include <string>

class CFrameCore;

enum class VbaSaveResult { Saved, Busy, NothingScanned, NoProject, Failed };

// Writes the modules and project.json into `folder` (which exists); `message` gets the text
// for the user: where they went, or why nothing was written.
VbaSaveResult SaveVbaModules(CFrameCore& core, const std::string& folder, std::string& message);
