#pragma once
// What a scan found, as data: the tables with their columns and indexes, the saved queries
// with the rows of their definitions, the relationships, and how the run went. The listing
// steps fill it; the "Folder List" tree is drawn from it, and the command line and the save
// of recovered data read it. Nothing here knows the tree.
//
// Order: each list holds its objects in the order in which the tree shows them, top down.
// (The tree inserts every item as the first child of its parent, so it draws a list from its
// last object to its first.) The indexes of a table and the column pairs of the relationship
// rows keep the order in which the file holds them.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One row of the query catalog.
struct QueryRow {
    int32_t attribute = 0;
    std::u16string expression;
    int32_t flag = 0;
    int32_t extra = 0;
    std::u16string name1;
    std::u16string name2;
    int32_t objectId = 0;
    int32_t order = 0;
};

// One column of a table as the record grid heads it.
struct ScannedColumn {
    std::u16string name;      // the stored name, cleaned
    uint8_t type = 0;         // column type code (COL_...)
    uint16_t textLength = 0;  // Text columns: the most characters a value holds
    uint8_t precision = 0;    // Decimal columns
    uint8_t scale = 0;
    bool autoIncrement = false;  // a Long Integer that the database numbers itself
};

struct ScannedIndex {
    std::u16string name;
    std::vector<std::u16string> columns;  // the indexed columns' names, in key order
    bool primary = false;
    bool unique = false;
    // The table's half of a relationship: the tree and the save leave it out (the relationship
    // stands for it).
    bool foreignKey = false;
};

struct ScannedTable {
    std::u16string name;        // as the catalog names it (Advanced Mode: "Table <page>")
    std::u16string listedName;  // as the table list shows it: unique, " (deleted)" after a deleted one
    int32_t page = 0;           // table-definition page
    bool deleted = false;       // its catalog row is deleted; its definition and rows remain
    // The columns that the record grid shows, in stored order (at most kMaxRecordColumns);
    // empty when the definition cannot be read (definitionRead false).
    std::vector<ScannedColumn> columns;
    bool definitionRead = false;
    std::vector<ScannedIndex> indexes;
    // A hidden table that holds the values of another table's complex column (an attachment,
    // multi-value or version-history column) while that table is known to the scan: the
    // table list (tree, `tables`, the export) leaves it out unless system tables are shown.
    bool internal = false;
};

struct ScannedQuery {
    std::u16string name;        // as the catalog names it ("Query_<n>" for a nameless one)
    std::u16string listedName;  // " (deleted)" after a deleted one
    int32_t id = 0;             // the query's object id in the object catalog
    int32_t type = 0;           // the flag of its type row; 0 when it has none
    bool deleted = false;
};

// One row of the relationship catalog: one column pair of a relationship, from the table that
// refers to the table referred to.
struct ScannedRelationship {
    std::u16string name;        // the relationship's name; " (deleted)" after a deleted one's
    std::u16string table;
    std::u16string column;
    std::u16string referencedTable;
    std::u16string referencedColumn;
    int32_t flags = 0;  // grbit
    bool deleted = false;
};

// The application objects of the object catalog: forms, reports, macros and modules.
enum class ObjectKind : uint8_t { Form, Report, Macro, Module };

struct ScannedObject {
    ObjectKind kind = ObjectKind::Form;
    std::u16string name;        // as the catalog names it
    std::u16string listedName;  // " (deleted)" after a deleted one
    int32_t id = 0;             // the object's id in the object catalog
    std::u16string created;     // DateCreate, "YYYY-MM-DD HH:MM:SS"; empty when the row has none
    std::u16string modified;    // DateUpdate, likewise
    bool deleted = false;
};

struct CScanResult {
    // A scan ran (the file could be opened): the lists below describe it.
    bool scanned = false;
    std::vector<ScannedTable> tables;
    std::vector<ScannedQuery> queries;
    // The query catalog's rows, by the query's object id, each list in load order.
    std::map<int32_t, std::vector<QueryRow>> queryDefinitions;
    std::vector<ScannedRelationship> relationships;
    // The forms, then the reports, the macros and the modules, each kind in catalog order with
    // its deleted objects last.
    std::vector<ScannedObject> objects;
    // Standard Mode found no table because the object catalog could not be read: not one of
    // its rows, or none that names a table the page scan finds.
    bool catalogUnreadable = false;
    // Then: the table definitions that Advanced Mode lists.
    size_t scannedDefinitions = 0;
    // Standard Mode: table definitions that own data pages and that no row of the object
    // catalog names (live, deleted or system), so that no table lists them.
    size_t unlistedDefinitions = 0;
    // A chosen file version that the header contradicts; empty otherwise.
    std::u16string versionWarning;
    // Auto Detect took the generation from the pages because the header is damaged: the
    // log's note of it; empty otherwise.
    std::u16string headerNote;
};
