#pragma once
// The FROM list of a query with joins: the join rows (attribute 7) arranged as a join tree over
// the query's table rows (attribute 5).

#include <string>
#include <vector>

#include "catalog/FrameCore.h"

// One table row of a query, its names trimmed, and the text that stands for it in the FROM list.
struct SqlTableRef {
    std::u16string name;
    std::u16string alias;
    std::u16string written;
};

// The FROM list without the word FROM: every table that no join names, then every join tree,
// in the order of their first table rows, separated by ", ". A join row names its two tables by
// alias, or by name where the table has none; several rows of the same two tables are one join
// whose conditions are ANDed. A tree that grows on one side brackets the join it grows from:
// "(A INNER JOIN B ON c) LEFT JOIN C ON d". In the display layout a bracketed join closes with
// " )" and a blank. Rows that cannot take part (a name without a table row, a table joined to
// itself, a join that would close a cycle) are left out and described in `skipped`.
std::u16string JoinedFromList(const std::vector<SqlTableRef>& tables, const std::vector<QueryRow>& joins,
                              bool display, std::vector<std::u16string>& skipped);
