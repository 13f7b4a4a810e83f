#pragma once
// What a save writes, taken from the result of a finished scan: its tables with the grid's
// columns, their indexes, the relationships between them and the saved queries.

#include <cstdint>
#include <string>
#include <vector>

#include "catalog/ScanResult.h"

struct ExportColumn {
    std::u16string name;      // the grid's heading, made unique within the table
    uint8_t type = 0;         // column type code (COL_...); 0 for the status column
    uint16_t textLength = 0;  // Text columns: the most characters a value holds (0: unknown)
    uint8_t precision = 0;    // Decimal columns
    uint8_t scale = 0;
    bool status = false;      // the pagelens_status column of deleted and orphaned rows
};

struct ExportIndex {
    std::u16string name;       // unique among all indexes of the save
    std::vector<int> columns;  // positions in the table's columns
    bool primary = false;
    bool unique = false;
};

struct ExportForeignKey {
    std::u16string name;  // the relationship's name
    std::vector<int> columns;
    size_t referencedTable = 0;  // position in the schema's tables
    std::vector<int> referencedColumns;
};

struct ExportTable {
    std::u16string name;  // as the tree shows it
    int32_t page = 0;     // table-definition page
    std::vector<ExportColumn> columns;
    int tableColumns = 0;  // columns taken from the table (the status column follows them)
    std::vector<ExportIndex> indexes;
    std::vector<ExportForeignKey> foreignKeys;
};

struct ExportQuery {
    std::u16string name;
    std::u16string type;  // "SELECT", "UNION", "INSERT", "UPDATE", "DELETE" or the stored number
    std::u16string sql;   // the rebuilt SQL text
    bool select = false;  // a select query (type SELECT), a candidate for a view
};

struct ExportRelationship {
    std::u16string name;
    std::u16string fromTable;
    std::vector<std::u16string> fromColumns;
    std::u16string toTable;
    std::vector<std::u16string> toColumns;
};

struct ExportSchema {
    std::vector<ExportTable> tables;
    std::vector<ExportQuery> queries;
    std::vector<ExportRelationship> relationships;
    std::vector<std::u16string> notes;  // log lines about what could not be kept as it was
};

// Name of the column that holds a row's status ("Deleted Record", "Orphaned Record" or null).
extern const char16_t* const kStatusColumnName;

// Collects the schema of a scan: every table of the result from the top down (or only those
// whose listed names are in `only`, in that order), its columns as the record list heads them
// (then pagelens_status when `statusColumn`: deleted rows are saved), its indexes, and the
// relationships and queries of the result.
ExportSchema CollectExportSchema(const CScanResult& result, bool statusColumn,
                                 const std::vector<std::u16string>& only = {});

// `name`, or `name` with " (2)", " (3)", ... when `taken` already holds it (compared without
// regard to ASCII case, as SQL names are); the result is added to `taken`.
std::u16string UniqueName(const std::u16string& name, std::vector<std::u16string>& taken);
