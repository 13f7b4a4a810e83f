#pragma once
// The commands that save recovered data: export (a SQLite database, an SQL script or a
// CSV/TSV folder) and schema (the DDL of the export).

#include "cli/Commands.h"

int RunExportCommand(const Args& args);
int RunSchemaCommand(const Args& args);
