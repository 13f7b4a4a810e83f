#pragma once
// How a table, alias, column or parameter name is written in a rebuilt query: bare when it is
// a plain identifier, otherwise in square brackets.

#include <string>
#include <string_view>

// True for a name that an SQL engine reads bare: a letter first, then letters, digits and
// underscores only, and not a reserved word. Letters of every script count as letters.
bool IsPlainSqlName(std::u16string_view name);

// The name as a query writes it: bare when plain, kept as it is when it is already bracketed,
// otherwise in square brackets.
std::u16string SqlName(std::u16string_view name);

// A text inside single quotes, with every quote in it doubled.
std::u16string SqlQuoted(std::u16string_view text);
