#pragma once
// What a save writes, taken from the result of a finished scan: its tables with the grid's
// columns, their indexes, the relationships between them and the saved queries.

#include <cstdint>
#include <string>
#include <vector>

#include "catalog/ScanResult.h"
#include "catalog/ScanSelection.h"
#include "reader/DataValue.h"

struct ExportColumn {
    std::u16string name;      // the grid's heading, made unique within the table
    uint8_t type = 0;         // column type code (COL_...); 0 for the status column
    uint16_t textLength = 0;  // Text columns: the most characters a value holds (0: unknown)
    uint8_t precision = 0;    // Decimal columns
    uint8_t scale = 0;
    bool status = false;      // the pagelens_status column of deleted and orphaned rows
    // SQLite: a Currency or Decimal column that holds a value of more digits than a number
    // keeps; it is declared without a type, so that SQLite keeps that value as exact text.
    bool keepsText = false;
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
    std::vector<ExportIndex> indexes;
    std::vector<ExportForeignKey> foreignKeys;
    // The table of the rows that the database marks deleted and of the orphaned rows,
    // "NAME (deleted rows)", unique among the names of the save; empty when such rows are not
    // saved. It is made when the table's first such row comes.
    std::u16string deletedRowsName;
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

// Name of the column that holds a row's status ("Deleted Record" or "Orphaned Record").
extern const char16_t* const kStatusColumnName;

// Collects the schema of a scan: every table of the result from the top down (or only those
// whose listed names `selection` holds, in its order), its columns as the record list heads
// them, its indexes, and the relationships and queries of the result (or those chosen). With
// `deletedRows` each table gets the name of the table of its deleted and orphaned rows.
// A relationship that `selection` chooses but whose table of the result it leaves out is left
// out too, with a note.
ExportSchema CollectExportSchema(const CScanResult& result, bool deletedRows, const ScanSelection& selection = {});

// The table of the deleted and orphaned rows of `table`: its name, the table's columns, then
// pagelens_status; no index and no foreign key, as such rows may repeat any key.
ExportTable DeletedRowsTable(const ExportTable& table);

// Whether a row handed to a writer is a deleted or orphaned one. A row holds one value per
// column of its table and, when the table's deleted rows are saved, its status after them
// (null for a live row).
bool IsDeletedRow(const ExportTable& table, const std::vector<DataValue>& values);

// `name`, or `name` with " (2)", " (3)", ... when `taken` already holds it (compared without
// regard to ASCII case, as SQL names are); the result is added to `taken`.
std::u16string UniqueName(const std::u16string& name, std::vector<std::u16string>& taken);
