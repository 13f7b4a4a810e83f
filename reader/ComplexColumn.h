#pragma once
// Complex columns (type 18: attachments, multi-value fields, the version history of an
// "append only" memo). The owning table's row holds only a key; the values are rows of a
// hidden flat table that MSysComplexColumns names, each carrying that key in its column
// "_<column name>".
//
// MSysComplexColumns: ColumnName, ComplexID (the id in the owning column's entry),
// ConceptualTableID (the owning table's definition page), FlatTableID (the flat table's
// definition page), ComplexTypeObjectID (the template table of the kind).

#include <cstdint>
#include <string>
#include <vector>

#include "reader/ReaderTypes.h"

enum class ComplexKind : uint8_t { Unknown, Attachment, MultiValue, VersionHistory };

// The complex id that a type-18 column entry holds (u32 at entry bytes 11 to 14, where other
// columns keep their precision and scale); 0 for other columns and Jet 3 entries.
uint32_t ComplexColumnId(const ColumnDef& column);

// One column of a flat table, as its definition names it.
struct FlatColumn {
    std::u16string name;
    uint8_t type = 0;
};

// The kind of a complex column, told from its flat table's columns: the attachment template
// (FileData, FileName, FileType, FileURL, FileTimeStamp, FileFlags), one value column
// (multi-value), or a memo and a date (version history). The key column "_<column>" and the
// flat table's own counter "<table>_<column>" are not value columns.
ComplexKind ComplexKindOf(const std::vector<FlatColumn>& columns, const std::u16string& columnName);

// Whether a flat table column carries the owning row's key, or the flat table's own counter.
bool IsFlatKeyColumn(const std::u16string& name, const std::u16string& columnName);
bool IsFlatCounterColumn(const std::u16string& name, const std::u16string& columnName);

// The text of a kind as the listings name it: "attachment", "multi-value", "version history",
// "unknown".
const char* ComplexKindName(ComplexKind kind);
