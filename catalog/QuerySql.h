#pragma once
// Rebuilding the SQL text of a saved query from its rows in the query catalog. The frame's
// ShowQuerySql, BuildQuerySql and BuildFromClause delegate to these functions, which hold the
// whole text logic and need no reader or user interface.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "catalog/ScanResult.h"

// Rows of one query keyed by attribute, each list in load order.
using QueryAttributeLists = std::map<int32_t, std::vector<QueryRow>>;

// Attribute numbers of the query catalog's rows.
enum : int32_t {
    QUERY_ATTR_START = 0,
    QUERY_ATTR_TYPE = 1,
    QUERY_ATTR_PARAMETER = 2,
    QUERY_ATTR_MODIFIER = 3,
    QUERY_ATTR_TABLE = 5,
    QUERY_ATTR_COLUMN = 6,
    QUERY_ATTR_JOIN = 7,
    QUERY_ATTR_WHERE = 8,
    QUERY_ATTR_GROUP = 9,
    QUERY_ATTR_HAVING = 10,
    QUERY_ATTR_ORDER = 11,
    QUERY_ATTR_END = 255,
};

// Query types: the flag of the type row (attribute 1).
enum : int32_t {
    QUERY_SELECT = 1,
    QUERY_MAKE_TABLE = 2,
    QUERY_APPEND = 3,
    QUERY_UPDATE = 4,
    QUERY_DELETE = 5,
    QUERY_CROSSTAB = 6,
    QUERY_DATA_DEFINITION = 7,
    QUERY_PASS_THROUGH = 8,
    QUERY_UNION = 9,
};

// Bits of the modifier row's flag (attribute 3). In a union query bit 1 without bit 2 makes it
// UNION ALL; the TOP value is the row's name1.
enum : int32_t {
    QUERY_OPT_ALL = 1,
    QUERY_OPT_DISTINCT = 2,
    QUERY_OPT_OWNER_ACCESS = 4,
    QUERY_OPT_DISTINCT_ROW = 8,
    QUERY_OPT_TOP = 16,
    QUERY_OPT_PERCENT = 32,
};

// The two layouts of one text. Display is the layout of the query text box: a blank before
// the statement, two blanks before FROM, " )" closing a bracketed join. Access is the layout of
// Access's own SQL view: single blanks, nothing before the statement.
enum class QuerySqlLayout { Display, Access };

struct QuerySqlResult {
    std::u16string text;
    // The rows that could not take part, each with the reason, for the log.
    std::vector<std::u16string> notes;
};

// Groups the rows by attribute: a list for every attribute that a row of `objectId` carries,
// holding every row of `rows` with that attribute, in order.
QueryAttributeLists GroupQueryRows(const std::vector<QueryRow>& rows, int32_t objectId);

// The whole SQL text of a query, ending in ";" except for the stored text of a pass-through or
// data-definition query, which is given as stored.
QuerySqlResult RebuildQuerySql(const QueryAttributeLists& lists, QuerySqlLayout layout);

// The display text of a query.
std::u16string BuildQueryText(const QueryAttributeLists& lists);

// The display FROM part: the table rows (attribute 5) and the join rows (attribute 7); no word
// FROM for an update query, whose tables stand before SET.
std::u16string BuildFromText(const QueryAttributeLists& lists, int32_t queryType);

// The text in Access's layout of the query `objectId` among `rows`, for callers without a frame
// (saving queries into another database).
std::u16string AccessQuerySql(const std::vector<QueryRow>& rows, int32_t objectId);

// The SQL text of the saved query `objectId` of a scan result, as the query box shows it;
// empty when the query catalog holds no row of it.
std::u16string QuerySqlText(const CScanResult& result, int32_t objectId);
