/*
 * Builds the SQL text of a save from an ExportSchema: column types, CREATE TABLE, index, primary
 * key and foreign key statements, and the two catalog tables. Each function only returns strings
 * and runs nothing. For SQLite, foreign keys go inside CREATE TABLE. For PostgreSQL they are
 * separate ALTER TABLE statements, checked against the indexes that the caller reports as kept
 * unique. Identifiers always pass through QuoteIdentifier.
 */
#include "export/Ddl.h"

#include <algorithm>

#include "reader/ReaderTypes.h"

const char16_t* const kQueriesTableName = u"pagelens_queries";
const char16_t* const kRelationshipsTableName = u"pagelens_relationships";

namespace {

// Renders the columns at the given positions of `table` as a quoted list; positions {0, 2} of
// columns a, b, c give ("a", "c"). An empty list gives ().
std::string ColumnList(const ExportTable& table, const std::vector<int>& columns)
{
    std::string out = "(";
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i > 0)
            out += ", ";
        out += QuoteIdentifier(table.columns[static_cast<size_t>(columns[i])].name);
    }
    return out + ")";
}

}  // namespace

std::string GetDdlTypeName(const ExportColumn& column, SqlDialect dialect)
{
    const bool pg = dialect == SqlDialect::PostgreSql;
    // A status column holds text whatever type the source column had.
    if (column.status)
        return pg ? "text" : "TEXT";
    switch (static_cast<int8_t>(column.type)) {
    case COL_BOOLEAN: return pg ? "boolean" : "INTEGER";
    case COL_BYTE:
    // PostgreSQL has no one-byte integer type, so Byte shares smallint, which holds 0 to 255.
    case COL_INTEGER: return pg ? "smallint" : "INTEGER";
    case COL_LONG: return pg ? "integer" : "INTEGER";
    case COL_SINGLE: return pg ? "real" : "REAL";
    case COL_DOUBLE: return pg ? "double precision" : "REAL";
    case COL_CURRENCY:
        if (!pg)
            return column.keepsText ? "" : "NUMERIC";
        return "numeric(19,4)";
    case COL_DECIMAL:
        if (!pg)
            return column.keepsText ? "" : "NUMERIC";
        // A precision of 10 and scale of 2 give numeric(10,2). A precision outside 1 to 38, or a
        // scale above it, falls back to unconstrained numeric rather than emitting a declaration
        // PostgreSQL would reject.
        if (column.precision >= 1 && column.precision <= 38 && column.scale <= column.precision)
            return "numeric(" + std::to_string(column.precision) + "," + std::to_string(column.scale) + ")";
        return "numeric";
    case COL_DATETIME: return pg ? "timestamp" : "TEXT";
    case COL_TEXT:
        if (!pg)
            return "TEXT";
        // A zero or negative length has no varchar bound, so the column becomes text.
        return column.textLength > 0 ? "varchar(" + std::to_string(column.textLength) + ")" : "text";
    case COL_MEMO: return pg ? "text" : "TEXT";
    case COL_GUID: return pg ? "uuid" : "TEXT";
    case COL_BINARY:
    case COL_OLE: return pg ? "bytea" : "BLOB";
    default: return pg ? "text" : "TEXT";
    }
}

std::string BuildCreateTable(const ExportSchema& schema, const ExportTable& table, SqlDialect dialect)
{
    std::string out = "CREATE TABLE " + QuoteIdentifier(table.name) + " (";
    for (size_t c = 0; c < table.columns.size(); ++c) {
        out += c == 0 ? "\n  " : ",\n  ";
        out += QuoteIdentifier(table.columns[c].name);
        const std::string type = GetDdlTypeName(table.columns[c], dialect);
        // An empty type leaves the column undeclared, which in SQLite gives it no affinity, so
        // stored text stays text.
        if (!type.empty())
            out += " " + type;
    }
    // PostgreSQL gets its foreign keys later from BuildForeignKeyStatement, once rows and unique
    // indexes exist.
    if (dialect == SqlDialect::Sqlite) {
        for (const ExportForeignKey& key : table.foreignKeys) {
            const ExportTable& referred = schema.tables[key.referencedTable];
            out += ",\n  CONSTRAINT " + QuoteIdentifier(key.name) + " FOREIGN KEY " + ColumnList(table, key.columns) +
                   " REFERENCES " + QuoteIdentifier(referred.name) + " " + ColumnList(referred, key.referencedColumns);
        }
    }
    // SQLite rejects a table without columns, so a placeholder text column keeps the statement
    // valid.
    if (table.columns.empty())
        out += "\n  " + QuoteIdentifier(u"pagelens_no_columns") + (dialect == SqlDialect::Sqlite ? " TEXT" : " text");
    return out + "\n);";
}

std::vector<std::string> BuildRedeclareStatements(const ExportSchema& schema, const ExportTable& table,
                                                  const std::u16string& scratch)
{
    ExportTable renamed = table;
    renamed.name = scratch;
    // The order matters: the copy must exist and be filled before the drop. SELECT * relies on the
    // renamed copy keeping the same column order as the original.
    return {BuildCreateTable(schema, renamed, SqlDialect::Sqlite),
            "INSERT INTO " + QuoteIdentifier(scratch) + " SELECT * FROM " + QuoteIdentifier(table.name) + ";",
            "DROP TABLE " + QuoteIdentifier(table.name) + ";",
            "ALTER TABLE " + QuoteIdentifier(scratch) + " RENAME TO " + QuoteIdentifier(table.name) + ";"};
}

std::string BuildIndexStatement(const ExportTable& table, const ExportIndex& index, SqlDialect dialect,
                                bool keepUnique)
{
    const std::string columns = ColumnList(table, index.columns);
    if (keepUnique && index.primary && dialect == SqlDialect::PostgreSql)
        return "ALTER TABLE " + QuoteIdentifier(table.name) + " ADD CONSTRAINT " + QuoteIdentifier(index.name) +
               " PRIMARY KEY " + columns + ";";
    // In SQLite, or in PostgreSQL with a non-primary index, a primary key becomes a unique index.
    // With keepUnique false every index is plain.
    const bool unique = keepUnique && (index.unique || index.primary);
    return std::string(unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") + QuoteIdentifier(index.name) + " ON " +
           QuoteIdentifier(table.name) + " " + columns + ";";
}

std::string BuildForeignKeyStatement(const ExportSchema& schema, const ExportTable& table, const ExportForeignKey& key,
                                     const std::vector<std::vector<bool>>& uniqueIndexes, std::u16string& why)
{
    const ExportTable& referred = schema.tables[key.referencedTable];
    // PostgreSQL refers only to columns that a primary key or unique index covers exactly.
    bool covered = false;
    for (size_t i = 0; i < referred.indexes.size(); ++i) {
        const ExportIndex& index = referred.indexes[i];
        if (!(index.unique || index.primary) || index.columns.size() != key.referencedColumns.size())
            continue;
        // A missing flag, for a table or index beyond the vectors, counts as kept unique. Only an
        // explicit false rules the index out.
        if (key.referencedTable < uniqueIndexes.size() && i < uniqueIndexes[key.referencedTable].size() &&
            !uniqueIndexes[key.referencedTable][i])
            continue;
        // Column order does not matter: referenced (2, 5) is covered by a unique index on (5, 2),
        // since the sizes match and each column is found.
        bool all = true;
        for (int c : key.referencedColumns)
            all = all && std::find(index.columns.begin(), index.columns.end(), c) != index.columns.end();
        covered = covered || all;
    }
    if (!covered) {
        why = u"Relationship " + key.name + u" is not a foreign key: the columns of " + referred.name +
              u" that it refers to carry no unique index.";
        return {};
    }
    // NOT VALID makes PostgreSQL skip checking rows already present while still checking later
    // changes, so orphaned source rows do not stop the constraint.
    return "ALTER TABLE " + QuoteIdentifier(table.name) + " ADD CONSTRAINT " + QuoteIdentifier(key.name) +
           " FOREIGN KEY " + ColumnList(table, key.columns) + " REFERENCES " + QuoteIdentifier(referred.name) + " " +
           ColumnList(referred, key.referencedColumns) + " NOT VALID;";
}

std::vector<std::string> BuildCatalogTables(SqlDialect dialect)
{
    // Every catalog column is text in both dialects; only the case of the keyword follows the
    // dialect.
    const std::string text = dialect == SqlDialect::PostgreSql ? " text" : " TEXT";
    auto create = [&](const char16_t* name, std::initializer_list<const char16_t*> columns) {
        std::string out = "CREATE TABLE " + QuoteIdentifier(name) + " (";
        bool first = true;
        for (const char16_t* column : columns) {
            out += first ? "" : ", ";
            out += QuoteIdentifier(column) + text;
            first = false;
        }
        return out + ");";
    };
    return {create(kQueriesTableName, {u"name", u"type", u"sql"}),
            create(kRelationshipsTableName, {u"name", u"from_table", u"from_columns", u"to_table", u"to_columns"})};
}

std::u16string JoinNames(const std::vector<std::u16string>& names)
{
    // An empty list gives an empty string.
    std::u16string out;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            out += u", ";
        out += names[i];
    }
    return out;
}
