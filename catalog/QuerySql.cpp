// The SQL text of a saved query, rebuilt from the rows that the query catalog keeps for it:
// the query type, an optional modifier, the source tables, the output columns, the joins,
// the conditions and the sort keys. Keywords and separators are fixed literals; names and
// expressions are copied as stored, nothing is parsed.

#include "QuerySql.h"

#include <algorithm>

#include "ListingText.h"

namespace {

const std::vector<QueryRow>& RowsOf(const QueryAttributeLists& lists, int32_t attribute)
{
    static const std::vector<QueryRow> kNone;
    const auto it = lists.find(attribute);
    return it == lists.end() ? kNone : it->second;
}

bool IsEmptyOrBlank(const std::u16string& text) { return text.empty() || text == u" "; }

// How a table is written in the join form: "name AS alias" for a table with an alias, found
// by its alias and, when only one table row names it, by its name as well.
class CJoinNames {
public:
    explicit CJoinNames(const std::vector<QueryRow>& tables)
    {
        std::map<std::u16string, int> nameUses;
        for (const QueryRow& row : tables)
            ++nameUses[TrimText(row.name1)];
        for (const QueryRow& row : tables) {
            const std::u16string name = TrimText(row.name1);
            const std::u16string alias = TrimText(row.name2);
            if (name.empty() || alias.empty())
                continue;
            const std::u16string written = name + u" AS " + alias;
            m_written[alias] = written;
            if (nameUses[name] == 1)
                m_written.emplace(name, written);
        }
    }

    std::u16string Written(const std::u16string& name) const
    {
        const auto it = m_written.find(name);
        return it == m_written.end() ? name : it->second;
    }

private:
    std::map<std::u16string, std::u16string> m_written;
};

// The FROM part without joins: the tables separated by commas.
std::u16string SimpleFrom(const std::vector<QueryRow>& tables, int32_t queryType)
{
    std::u16string from;
    if (!tables.empty() && queryType != 4 && queryType != 9)
        from = u"  FROM ";
    bool comma = false;
    bool unionWritten = false;
    for (const QueryRow& row : tables) {
        if (!IsEmptyOrBlank(row.name1)) {
            from += row.name1;
            const std::u16string alias = TrimText(row.name2);
            if (!IsEmptyOrBlank(alias)) {
                from += u"  AS  ";
                from += alias;
            }
            from += u",";
            comma = true;
        }
        if (queryType == 9) {
            from += row.expression;
            from += u" UNION ";
            unionWritten = true;
        }
    }
    if (comma)
        DropLast(from, 1);
    if (unionWritten)
        DropLast(from, 6);
    return from;
}

bool SameTables(const QueryRow& a, const QueryRow& b)
{
    return (a.name1 == b.name1 && a.name2 == b.name2) || (a.name1 == b.name2 && a.name2 == b.name1);
}

// The FROM part with joins, in the nested form: every further join wraps what came before in
// brackets.
std::u16string JoinFrom(const std::vector<QueryRow>& tables, const std::vector<QueryRow>& joins)
{
    const CJoinNames names(tables);
    std::u16string from = u"  FROM ";
    std::u16string join = u" ";
    if (!tables.empty())
        join += names.Written(TrimText(tables.front().name1));

    std::vector<std::u16string> known;
    auto addKnown = [&known](const QueryRow& row) {
        for (const std::u16string* name : {&row.name1, &row.name2}) {
            std::u16string trimmed = TrimText(*name);
            if (!trimmed.empty())
                known.push_back(std::move(trimmed));
        }
    };
    auto isKnown = [&known](const std::u16string& name) {
        return std::find(known.begin(), known.end(), name) != known.end();
    };

    bool first = true;
    bool nested = false;
    size_t nextTable = 0;
    size_t nextJoin = 0;
    while (nextTable < tables.size()) {
        addKnown(tables[nextTable]);
        if (nextJoin >= joins.size())
            break;
        const std::u16string start = first ? join : std::u16string();
        first = false;
        ++nextTable;
        if (nextTable < tables.size())
            addKnown(tables[nextTable]);
        if (!isKnown(joins[nextJoin].name1))
            continue;

        join = TrimText(join);
        std::u16string keyword;
        bool joined = false;
        while (nextJoin < joins.size() && isKnown(joins[nextJoin].name1)) {
            const QueryRow& row = joins[nextJoin];
            if (row.flag >= 1 && row.flag <= 3) {
                keyword = row.flag == 1 ? u" INNER JOIN " : row.flag == 2 ? u" LEFT JOIN " : u" RIGHT JOIN ";
                if (nested)
                    from += u"(";
                nested = true;
            }
            if (join == start)
                join = names.Written(row.name1) + keyword + names.Written(row.name2);
            else
                join += keyword + names.Written(row.name2);

            // Rows that follow and name the same two tables are further conditions of this join.
            size_t end = nextJoin + 1;
            while (end < joins.size() && SameTables(joins[end], row))
                ++end;
            std::u16string condition;
            if (end - nextJoin == 1) {
                condition = row.expression;
            } else {
                for (size_t i = nextJoin; i < end; ++i) {
                    if (i > nextJoin)
                        condition += u" AND ";
                    condition += u"(" + joins[i].expression + u")";
                }
            }
            join += u" ON " + condition + u" )" + u" ";
            nextJoin = end;
            joined = true;
        }
        if (joined)
            DropLast(join, 1);
    }
    DropLast(join, 1);
    return from + join;
}

}  // namespace

QueryAttributeLists GroupQueryRows(const std::vector<QueryRow>& rows, int32_t objectId)
{
    QueryAttributeLists lists;
    for (const QueryRow& row : rows)
        if (row.objectId == objectId)
            lists[row.attribute];
    for (const QueryRow& row : rows) {
        const auto it = lists.find(row.attribute);
        if (it != lists.end())
            it->second.push_back(row);
    }
    return lists;
}

std::u16string BuildFromText(const QueryAttributeLists& lists, int32_t queryType)
{
    const std::vector<QueryRow>& tables = RowsOf(lists, QUERY_ATTR_TABLE);
    const std::vector<QueryRow>& joins = RowsOf(lists, QUERY_ATTR_JOIN);
    if (joins.empty())
        return SimpleFrom(tables, queryType);
    return JoinFrom(tables, joins);
}

std::u16string BuildQueryText(const QueryAttributeLists& lists)
{
    const std::vector<QueryRow>& types = RowsOf(lists, QUERY_ATTR_TYPE);
    const std::vector<QueryRow>& modifiers = RowsOf(lists, QUERY_ATTR_MODIFIER);
    const std::vector<QueryRow>& columns = RowsOf(lists, QUERY_ATTR_COLUMN);
    const std::vector<QueryRow>& joins = RowsOf(lists, QUERY_ATTR_JOIN);
    const std::vector<QueryRow>& conditions = RowsOf(lists, QUERY_ATTR_WHERE);
    const std::vector<QueryRow>& orderKeys = RowsOf(lists, QUERY_ATTR_ORDER);

    std::u16string prefix;
    std::u16string keyword;
    std::u16string columnList;
    std::u16string where = u" ";
    std::u16string orderBy;

    if (types.empty())
        prefix = u" SELECT ";

    if (!modifiers.empty()) {
        switch (modifiers.front().flag) {
        case 2: keyword = prefix = u" SELECT  DISTINCT "; break;
        case 1: keyword = prefix = u" UNION ALL "; break;
        case 3: keyword = prefix = u" UNION "; break;
        case 8: keyword = prefix = u" SELECT  DISTINCTROW "; break;
        default: break;
        }
    }

    int32_t queryType = 0;
    for (const QueryRow& row : types) {
        queryType = row.flag;
        switch (row.flag) {
        case 1: keyword = prefix = u" SELECT "; break;
        case 2: keyword = u" SELECT  "; break;
        case 3: keyword = u" INSERT INTO "; break;
        case 4: keyword = u" UPDATE "; break;
        case 5: keyword = u" DELETE "; break;
        case 9: keyword = u" UNION "; break;
        default: break;
        }
    }

    if (prefix.empty() && keyword != u" UNION ")
        prefix = keyword;
    if (columns.empty() && joins.empty())
        prefix = u" SELECT *";

    const bool update = keyword == u" UPDATE ";
    for (const QueryRow& row : columns) {
        if (update) {
            // Each row naming a target column is one assignment of the SET list.
            if (IsEmptyOrBlank(row.name2))
                continue;
            if (columnList.empty())
                columnList = u" SET ";
            columnList += row.name2 + u"=" + row.expression + u", ";
        } else {
            columnList += row.expression;
            const std::u16string alias = TrimText(row.name1);
            if (!alias.empty())
                columnList += u" AS " + alias;
            columnList += u", ";
        }
    }
    DropLast(columnList, 2);

    const std::u16string from = BuildFromText(lists, queryType);

    if (!conditions.empty()) {
        // One condition is written as it is; several are bracketed and joined with AND.
        std::vector<const std::u16string*> usable;
        for (const QueryRow& row : conditions)
            if (!IsEmptyOrBlank(row.expression))
                usable.push_back(&row.expression);
        where = u" WHERE ";
        if (usable.size() == 1) {
            where += *usable.front();
        } else {
            for (size_t i = 0; i < usable.size(); ++i) {
                if (i > 0)
                    where += u" AND ";
                where += u"(" + *usable[i] + u")";
            }
        }
    }

    if (!orderKeys.empty()) {
        orderBy = u" ORDER BY ";
        for (const QueryRow& row : orderKeys) {
            orderBy += row.expression;
            if (row.name1 == u"D" || row.name1 == u"d")
                orderBy += u" DESC ";
            orderBy += u",";
        }
        DropLast(orderBy, 1);
    }

    std::u16string text = prefix;
    if (update)
        text += from + columnList;
    else
        text += columnList + from;
    text += where + orderBy + u";";
    return text;
}

// ---- the frame's steps ----

std::u16string CFrameCore::ShowQuerySql(const std::vector<QueryRow>& rows, int32_t objectId)
{
    m_attributeLists = GroupQueryRows(rows, objectId);
    std::u16string text = BuildQuerySql();
    m_ui.ShowRecordList(false);
    m_ui.SetQueryText(text);
    return text;
}

std::u16string CFrameCore::BuildQuerySql() { return BuildQueryText(m_attributeLists); }

std::u16string CFrameCore::BuildFromClause(int32_t queryType) { return BuildFromText(m_attributeLists, queryType); }
