#pragma once
// The VBA project as files: one text per module, NAME.bas (procedural) or NAME.cls (class and
// document modules), UTF-8 with LF line ends (CR LF on request), and project.json with the
// project's name, code page and references and each module's kind, file and whether the
// project's "dir" index named it. The command line's `vba`, the CSV/TSV folder's vba/ and the
// viewer's "Save VBA Modules..." write the same layout.

#include <string>
#include <vector>

#include "vba/VbaProject.h"

// The file names of the modules, in module order: made safe as the CSV export's table files
// are, and unique without regard to case.
std::vector<std::string> VbaModuleFileNames(const VbaProject& project);

// The JSON document of the project (project.json); with `sources`, each module carries its
// source text too (`pagelens-cli vba --format json`).
std::string VbaProjectJson(const VbaProject& project, bool sources, bool crlf);

// Writes the modules and project.json into `folder`, which exists. False with the reason in
// `error` when a file cannot be written.
bool WriteVbaFolder(const VbaProject& project, const std::string& folder, bool crlf, std::string& error);
