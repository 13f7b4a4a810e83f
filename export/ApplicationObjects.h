#pragma once
// The application objects in a save to SQLite or to an SQL script: pagelens_objects(kind,
// name, created, modified) with the forms, reports, macros and modules of the scan, and
// pagelens_modules(name, kind, source) with the VBA modules' source (LF line ends). A scan
// without objects or a project without modules adds no table.

#include <map>
#include <vector>

#include "catalog/ScanResult.h"
#include "export/ExportSchema.h"
#include "reader/DataValue.h"
#include "vba/VbaProject.h"

// The rows of the added tables, by their positions in the schema's tables.
using ApplicationRows = std::map<size_t, std::vector<std::vector<DataValue>>>;

ApplicationRows AddApplicationTables(ExportSchema& schema, const CScanResult& result, const VbaProject& project);
