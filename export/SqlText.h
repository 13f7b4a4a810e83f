#pragma once
// Names and values written into SQL text. Every name from the database file is quoted as an
// identifier and every value as a literal, so that nothing a name or a value holds can end
// a statement or change what it does.

#include <string>
#include <string_view>

#include "reader/DataValue.h"

enum class SqlDialect { PostgreSql, Sqlite };

// "name" with every '"' doubled, as UTF-8; NUL characters are left out (no SQL name holds one).
std::string QuoteIdentifier(std::u16string_view name);

// 'text' with every '\'' doubled, as UTF-8; NUL characters are left out. PostgreSQL reads it
// this way with standard_conforming_strings on, which the script sets.
std::string QuoteLiteral(std::u16string_view text);

// A value as an SQL literal of the dialect: NULL, numbers, 'text', booleans and binary
// literals (X'..' in SQLite, '\x..' bytea in PostgreSQL). Currency and Decimal: PostgreSQL's
// exact numeric constant; in SQLite the number of SqliteNumberOf, or the text.
std::string SqlLiteral(const DataValue& value, SqlDialect dialect);

// Appends a value as a field of PostgreSQL's COPY text format: \N for NULL; backslash, tab,
// newline and carriage return written as \\, \t, \n and \r, so that no value can end its
// line, its field or the block; bytea as \\x and hex digits (the backslash itself escaped);
// booleans t and f. NUL characters are left out, as in literals.
void AppendCopyField(std::string& out, const DataValue& value);

// Number of characters (code points) of a UTF-16 text.
size_t CodePointCount(std::u16string_view text);
