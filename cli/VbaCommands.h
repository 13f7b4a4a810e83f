#pragma once
// The commands of the application objects: objects (the forms, reports, macros and modules)
// and vba (the VBA modules' source).

#include "cli/Commands.h"

int RunObjectsCommand(const Args& args);
int RunVbaCommand(const Args& args);
