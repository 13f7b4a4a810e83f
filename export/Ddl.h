#pragma once
// The DDL of a save: CREATE TABLE with the columns' types, the primary keys and indexes that
// follow the rows, foreign keys from relationships, and the tables of queries and
// relationships. The SQLite database, the SQL scripts and `schema` all take it from here.

#include <string>
#include <vector>

#include "export/ExportSchema.h"
#include "export/SqlText.h"

// The column's type in the dialect: SQLite INTEGER, REAL, NUMERIC (Currency and Decimal), TEXT
// or BLOB, or none for a Currency or Decimal column that keeps text (keepsText: NUMERIC would
// make SQLite turn a text of digits into a number and lose digits); PostgreSQL boolean,
// smallint, integer, real, double precision, numeric(19,4), numeric(p,s), timestamp,
// varchar(n), text, uuid or bytea.
std::string GetDdlTypeName(const ExportColumn& column, SqlDialect dialect);

// CREATE TABLE "name" (...); without keys. In SQLite the foreign keys are declared here (the
// load does not check them: foreign key enforcement is off unless a connection turns it on).
std::string BuildCreateTable(const ExportSchema& schema, const ExportTable& table, SqlDialect dialect);

// SQLite: the statements that give a table that already holds rows the column types of
// `table` (a column newly marked keepsText): a new table `scratch` of those types takes the
// rows, the old table goes, the new one takes its name. Foreign keys of other tables name the
// table, not its storage, and still hold.
std::vector<std::string> BuildRedeclareStatements(const ExportSchema& schema, const ExportTable& table,
                                                  const std::u16string& scratch);

// The statement that makes one index after the rows are in: a primary key (PostgreSQL:
// ALTER TABLE ... ADD CONSTRAINT ... PRIMARY KEY; SQLite: a unique index), a unique or a
// plain index. With `keepUnique` false a primary or unique index is made as a plain index.
std::string BuildIndexStatement(const ExportTable& table, const ExportIndex& index, SqlDialect dialect,
                                bool keepUnique);

// PostgreSQL: ALTER TABLE ... ADD CONSTRAINT ... FOREIGN KEY ... NOT VALID, when the columns
// referred to carry a primary key or unique index in `uniqueIndexes` (one flag per index of
// the referred table: kept unique); empty otherwise, with the reason in `why`.
std::string BuildForeignKeyStatement(const ExportSchema& schema, const ExportTable& table, const ExportForeignKey& key,
                                     const std::vector<std::vector<bool>>& uniqueIndexes, std::u16string& why);

// CREATE TABLE of pagelens_queries(name, type, sql) and pagelens_relationships(name,
// from_table, from_columns, to_table, to_columns).
std::vector<std::string> BuildCatalogTables(SqlDialect dialect);
extern const char16_t* const kQueriesTableName;
extern const char16_t* const kRelationshipsTableName;

// Column names joined with ", " as the relationship table keeps them.
std::u16string JoinNames(const std::vector<std::u16string>& names);
