#pragma once
// The words for the application objects: their groups in the tree and their kinds in the
// command line's listing and the save.

#include <string>

#include "catalog/ScanResult.h"

// "FORMS", "REPORTS", "MACROS", "MODULES".
const char16_t* ObjectGroupText(ObjectKind kind);
// "form", "report", "macro", "module".
const char* ObjectKindWord(ObjectKind kind);
// The module of an object: a module is its own; a form's or a report's is the class module
// Access names Form_NAME or Report_NAME; a macro has none (the empty name).
std::string ObjectModuleName(const ScannedObject& object);
