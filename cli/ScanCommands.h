#pragma once
// The commands that run a scan the way the viewer does: scan, tree, records and sql.

#include "Commands.h"

int RunScanCommand(const Args& args);
int RunTreeCommand(const Args& args);
int RunRecordsCommand(const Args& args);
int RunSqlCommand(const Args& args);
