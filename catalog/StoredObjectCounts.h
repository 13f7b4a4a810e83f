#pragma once
// Which columns of a table hold the user's own objects, and how many: the files of an
// attachment column, the values of a multi-value column, the entries of a version history
// (each a live row of the column's flat table), and the OLE objects of an OLE Object column
// (its non-empty cells in the table's live rows).

#include <cstdint>
#include <string>
#include <vector>

#include "catalog/FrameCore.h"

enum class StoredObjectKind : uint8_t { Attachment, MultiValue, VersionHistory, Ole };

struct StoredObjectColumn {
    std::u16string column;
    StoredObjectKind kind = StoredObjectKind::Ole;
    uint64_t count = 0;
};

// The table's attachment, multi-value, version-history and OLE columns in stored order, with
// their counts; complex columns of an unknown kind are left out. Reads the table's rows only
// when it has an OLE column, and never the long values themselves.
std::vector<StoredObjectColumn> CountStoredObjects(CFrameCore& core, const ScannedTable& table);

// "attachment", "multi-value", "version history", "OLE".
const char* StoredObjectKindName(StoredObjectKind kind);
// What the count counts: "files", "values", "entries", "objects" ("file" ... for one).
const char* StoredObjectUnit(StoredObjectKind kind, uint64_t count);
// "COLUMN (KIND, N UNIT)", as `pagelens-cli tables --details` lists a column.
std::u16string StoredObjectText(const StoredObjectColumn& column);
