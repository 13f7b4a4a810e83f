#pragma once
// Rebuilding the SQL text of a saved query from its rows in the query catalog. The frame's
// ShowQuerySql, BuildQuerySql and BuildFromClause delegate to these functions, which hold the
// whole text logic and need no reader or user interface.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "FrameCore.h"

// Rows of one query keyed by attribute, each list in load order.
using QueryAttributeLists = std::map<int32_t, std::vector<QueryRow>>;

// Attribute numbers of the query catalog's rows.
enum : int32_t {
    QUERY_ATTR_TYPE = 1,
    QUERY_ATTR_MODIFIER = 3,
    QUERY_ATTR_TABLE = 5,
    QUERY_ATTR_COLUMN = 6,
    QUERY_ATTR_JOIN = 7,
    QUERY_ATTR_WHERE = 8,
    QUERY_ATTR_ORDER = 11,
    QUERY_ATTR_END = 255,
};

// Groups the rows by attribute: a list for every attribute that a row of `objectId` carries,
// holding every row of `rows` with that attribute, in order.
QueryAttributeLists GroupQueryRows(const std::vector<QueryRow>& rows, int32_t objectId);

// The whole SQL text of a query, ending in ";".
std::u16string BuildQueryText(const QueryAttributeLists& lists);

// The FROM part: the table rows (attribute 5) and the join rows (attribute 7).
std::u16string BuildFromText(const QueryAttributeLists& lists, int32_t queryType);
