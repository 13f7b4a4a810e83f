// The SQL text of a saved query, rebuilt from the rows that the query catalog keeps for it:
//   attribute 1   the type (flag), for make-table and append the target table (name1) and its
//                 database (expression), for pass-through and data-definition the whole text
//                 (expression)
//   attribute 2   a parameter: name (name1) and data type (flag)
//   attribute 3   the modifier bits (flag) and the TOP value (name1)
//   attribute 5   a table: name (name1), alias (name2), remote database (expression); in a
//                 union query a member SELECT (expression)
//   attribute 6   an output column: expression and alias (name1); the target column (name2) of
//                 an append or update; in a crosstab the flag tells value (0), column heading
//                 (1) and row heading (2)
//   attribute 7   a join (see QuerySqlJoins)
//   attributes 8, 9, 10, 11   WHERE, GROUP BY, HAVING and ORDER BY (name1 "D" descending)
//   attributes 0 and 255      the start and end of a query; they carry nothing for the text
//   attribute 4               no role: the numbering skips it
// Keywords and separators are fixed literals; expressions are copied as stored, names are
// bracketed where they need it, nothing is parsed.

#include "catalog/QuerySql.h"

#include "catalog/FrameCore.h"

#include "catalog/ListingText.h"
#include "catalog/QuerySqlJoins.h"
#include "catalog/SqlNames.h"

namespace {

const std::vector<QueryRow>& RowsOf(const QueryAttributeLists& lists, int32_t attribute)
{
    static const std::vector<QueryRow> kNone;
    const auto it = lists.find(attribute);
    return it == lists.end() ? kNone : it->second;
}

// A text cell that holds nothing: empty, or the blank that a null cell reads as.
bool IsBlank(const std::u16string& text) { return TrimAsciiSpace(text).empty(); }

std::u16string Describe(int32_t attribute, size_t index)
{
    return u"attribute " + DecimalText(attribute) + u" row " + DecimalText(static_cast<long long>(index) + 1);
}

// The data type of a parameter as the SQL view writes it; the flag holds the DAO data type.
std::u16string ParameterType(int32_t type)
{
    switch (type) {
    case 1: return u"Bit";
    case 2: return u"Byte";
    case 3: return u"Short";
    case 4: return u"Long";
    case 5: return u"Currency";
    case 6: return u"IEEESingle";
    case 7: return u"IEEEDouble";
    case 8: return u"DateTime";
    case 9: return u"Binary";
    case 10: return u"Text ( 255 )";
    case 11: return u"LongBinary";
    case 12: return u"Memo";
    case 15: return u"Guid";
    case 16: return u"BigInt";
    case 20: return u"Decimal";
    default: return u"Value";
    }
}

constexpr size_t kMaxNotes = 50;

class CQueryText {
public:
    CQueryText(const QueryAttributeLists& lists, QuerySqlLayout layout)
        : m_lists(lists), m_bDisplay(layout == QuerySqlLayout::Display)
    {
    }

    QuerySqlResult Build()
    {
        NoteUnknownAttributes();
        ReadType();
        std::u16string text;
        if (m_nType == QUERY_DATA_DEFINITION || m_nType == QUERY_PASS_THROUGH)
            text = StoredText();
        else if (m_nType == QUERY_UNION)
            text = UnionText();
        else {
            text = Parameters();
            text += Statement();
        }
        // A damaged catalog can hold any number of unusable rows; the log names the first few.
        if (m_notes.size() > kMaxNotes) {
            const size_t more = m_notes.size() - kMaxNotes;
            m_notes.resize(kMaxNotes);
            m_notes.push_back(DecimalText(static_cast<long long>(more)) + u" more notes on this query left out");
        }
        return {std::move(text), std::move(m_notes)};
    }

    std::u16string FromPart(int32_t queryType)
    {
        m_nType = queryType;
        return From();
    }

private:
    const std::vector<QueryRow>& Rows(int32_t attribute) const { return RowsOf(m_lists, attribute); }

    void Note(std::u16string text) { m_notes.push_back(std::move(text)); }

    void NoteUnknownAttributes()
    {
        for (const auto& [attribute, rows] : m_lists) {
            // The roles run from 0 to 11 with one gap: no row role has the number 4, so a row
            // that carries it is as unknown as one beyond 11, and is noted as skipped.
            if (attribute >= QUERY_ATTR_START && attribute <= QUERY_ATTR_ORDER && attribute != 4)
                continue;
            if (attribute == QUERY_ATTR_END)
                continue;
            Note(DecimalText(static_cast<long long>(rows.size())) + u" row(s) of unknown attribute " +
                 DecimalText(attribute) + u" skipped");
        }
    }

    void ReadType()
    {
        const std::vector<QueryRow>& modifiers = Rows(QUERY_ATTR_MODIFIER);
        if (!modifiers.empty())
            m_pModifier = &modifiers.front();
        for (size_t i = 1; i < modifiers.size(); ++i)
            Note(Describe(QUERY_ATTR_MODIFIER, i) + u" skipped: a query has one modifier row");
        const std::vector<QueryRow>& types = Rows(QUERY_ATTR_TYPE);
        if (types.empty()) {
            Note(u"no type row: read as a select query");
            return;
        }
        for (size_t i = 1; i < types.size(); ++i)
            Note(Describe(QUERY_ATTR_TYPE, i) + u" skipped: a query has one type row");
        m_pType = &types.front();
        m_nType = m_pType->flag;
        if (m_nType < QUERY_SELECT || m_nType > QUERY_UNION) {
            Note(u"unknown query type " + DecimalText(m_nType) + u": read as a select query");
            m_nType = QUERY_SELECT;
        }
    }

    int32_t Options() const { return m_pModifier ? m_pModifier->flag : 0; }

    // ---- queries that keep their text ----

    std::u16string StoredText()
    {
        if (!m_pType || IsBlank(m_pType->expression)) {
            Note(u"the type row holds no query text");
            return u";";
        }
        return m_pType->expression;
    }

    // The members of a union are stored as SELECT texts, the left one holding any earlier
    // unions; they are joined again by the keyword that the modifier row names.
    std::u16string UnionText()
    {
        const int32_t options = Options();
        const bool all = (options & QUERY_OPT_ALL) != 0 && (options & QUERY_OPT_DISTINCT) == 0;
        std::u16string text = Parameters();
        const size_t start = text.size();
        const std::vector<QueryRow>& members = Rows(QUERY_ATTR_TABLE);
        for (size_t i = 0; i < members.size(); ++i) {
            const std::u16string& member = members[i].expression;
            if (IsBlank(member)) {
                Note(Describe(QUERY_ATTR_TABLE, i) + u" skipped: a union member without text");
                continue;
            }
            if (text.size() > start) {
                if (!IsAsciiSpace(text.back()))
                    text += u' ';
                text += all ? u"UNION ALL " : u"UNION ";
            }
            text += member;
        }
        text += OrderBy();
        return text + u";";
    }

    // ---- the parts of a rebuilt statement ----

    std::u16string Parameters()
    {
        std::u16string list;
        const std::vector<QueryRow>& parameters = Rows(QUERY_ATTR_PARAMETER);
        for (size_t i = 0; i < parameters.size(); ++i) {
            const std::u16string name = TrimAsciiSpace(parameters[i].name1);
            if (name.empty()) {
                Note(Describe(QUERY_ATTR_PARAMETER, i) + u" skipped: a parameter without a name");
                continue;
            }
            if (!list.empty())
                list += u", ";
            list += SqlName(name) + u" " + ParameterType(parameters[i].flag);
        }
        if (list.empty())
            return {};
        return u"PARAMETERS " + list + (m_bDisplay ? u";" : u"; ");
    }

    std::u16string OptionWords()
    {
        const int32_t options = Options();
        std::u16string words;
        if (options & QUERY_OPT_DISTINCT)
            words += u"DISTINCT ";
        else if (options & QUERY_OPT_DISTINCT_ROW)
            words += u"DISTINCTROW ";
        if (options & QUERY_OPT_TOP) {
            std::u16string top = TrimAsciiSpace(m_pModifier->name1);
            if (top.empty())
                top = TrimAsciiSpace(m_pModifier->expression);
            if (top.empty()) {
                Note(u"the modifier row asks for TOP without a value: TOP left out");
            } else {
                words += u"TOP " + top + u" ";
                if (options & QUERY_OPT_PERCENT)
                    words += u"PERCENT ";
            }
        }
        return words;
    }

    // "SELECT ", "DELETE " or "UPDATE " with the modifier words; the display layout opens with
    // a blank and sets the words apart by one more.
    std::u16string Head(const char16_t* keyword)
    {
        const std::u16string words = OptionWords();
        if (!m_bDisplay)
            return std::u16string(keyword) + u" " + words;
        return u" " + std::u16string(keyword) + u" " + (words.empty() ? u"" : u" " + words);
    }

    // The parts are appended one statement at a time, so that the notes come in text order.
    std::u16string Statement()
    {
        std::u16string text;
        if (m_nType == QUERY_CROSSTAB)
            text += Transform();
        if (m_nType == QUERY_UPDATE) {
            text += Head(u"UPDATE");
            text += From();
            text += SetList();
        } else {
            if (m_nType == QUERY_APPEND)
                text += InsertInto();
            text += Head(m_nType == QUERY_DELETE ? u"DELETE" : u"SELECT");
            text += ColumnList();
            text += Into();
            text += From();
        }
        text += Conditions(QUERY_ATTR_WHERE, u" WHERE ");
        text += GroupBy();
        text += Conditions(QUERY_ATTR_HAVING, u" HAVING ");
        text += OrderBy();
        if (m_nType == QUERY_CROSSTAB)
            text += Pivot();
        if (Options() & QUERY_OPT_OWNER_ACCESS)
            text += u" WITH OWNERACCESS OPTION";
        return text + u";";
    }

    // An output column: the expression and its alias.
    std::u16string Column(const QueryRow& row)
    {
        std::u16string text = row.expression;
        const std::u16string alias = TrimAsciiSpace(row.name1);
        if (!alias.empty())
            text += u" AS " + SqlName(alias);
        return text;
    }

    // The crosstab's value column (flag 0) comes first as TRANSFORM; its column heading (flag 1)
    // ends the text as PIVOT; the row headings (flag 2) are the SELECT list.
    bool IsCrosstabValue(const QueryRow& row) const { return m_nType == QUERY_CROSSTAB && row.flag == 0; }
    bool IsCrosstabPivot(const QueryRow& row) const { return m_nType == QUERY_CROSSTAB && row.flag == 1; }

    std::u16string Transform()
    {
        for (const QueryRow& row : Rows(QUERY_ATTR_COLUMN))
            if (IsCrosstabValue(row) && !IsBlank(row.expression))
                return (m_bDisplay ? u" TRANSFORM " : u"TRANSFORM ") + Column(row) + (m_bDisplay ? u"" : u" ");
        Note(u"the crosstab query has no value column");
        return {};
    }

    std::u16string Pivot()
    {
        for (const QueryRow& row : Rows(QUERY_ATTR_COLUMN))
            if (IsCrosstabPivot(row) && !IsBlank(row.expression))
                return u" PIVOT " + row.expression;
        Note(u"the crosstab query has no column heading");
        return {};
    }

    std::u16string ColumnList()
    {
        std::u16string list;
        const std::vector<QueryRow>& columns = Rows(QUERY_ATTR_COLUMN);
        bool valueSeen = false;
        for (size_t i = 0; i < columns.size(); ++i) {
            const QueryRow& row = columns[i];
            if (IsBlank(row.expression)) {
                Note(Describe(QUERY_ATTR_COLUMN, i) + u" skipped: an output column without an expression");
                continue;
            }
            if (IsCrosstabPivot(row) || (IsCrosstabValue(row) && !valueSeen)) {
                valueSeen = valueSeen || IsCrosstabValue(row);
                continue;
            }
            if (!list.empty())
                list += u", ";
            list += Column(row);
        }
        return list.empty() ? u"*" : list;
    }

    // An append query names its target and, when every output column has one, the target
    // columns: INSERT INTO target (a, b) SELECT ...
    std::u16string InsertInto()
    {
        std::u16string text = m_bDisplay ? u" INSERT INTO " : u"INSERT INTO ";
        text += Target();
        std::u16string targets;
        size_t named = 0;
        size_t usable = 0;
        for (const QueryRow& row : Rows(QUERY_ATTR_COLUMN)) {
            if (IsBlank(row.expression))
                continue;
            ++usable;
            const std::u16string target = TrimAsciiSpace(row.name2);
            if (target.empty())
                continue;
            ++named;
            if (!targets.empty())
                targets += u", ";
            targets += SqlName(target);
        }
        if (named > 0 && named == usable)
            text += u" (" + targets + u")";
        else if (named > 0)
            Note(u"some output columns of the append query name no target column: the target columns left out");
        return m_bDisplay ? text : text + u" ";
    }

    std::u16string Target()
    {
        const std::u16string target = m_pType ? TrimAsciiSpace(m_pType->name1) : std::u16string();
        if (target.empty()) {
            Note(u"the type row names no target table");
            return {};
        }
        std::u16string text = SqlName(target);
        const std::u16string database = m_pType ? TrimAsciiSpace(m_pType->expression) : std::u16string();
        if (!database.empty())
            text += u" IN " + SqlQuoted(database);
        return text;
    }

    std::u16string Into()
    {
        if (m_nType != QUERY_MAKE_TABLE || !m_pType || IsBlank(m_pType->name1))
            return {};
        return u" INTO " + Target();
    }

    // The assignments of an update query: target column = new value.
    std::u16string SetList()
    {
        std::u16string list;
        const std::vector<QueryRow>& columns = Rows(QUERY_ATTR_COLUMN);
        for (size_t i = 0; i < columns.size(); ++i) {
            const std::u16string target = TrimAsciiSpace(columns[i].name2);
            if (target.empty()) {
                Note(Describe(QUERY_ATTR_COLUMN, i) + u" skipped: an assignment without a target column");
                continue;
            }
            if (!list.empty())
                list += u", ";
            list += columns[i].name2 + (m_bDisplay ? u"=" : u" = ") + columns[i].expression;
        }
        return list.empty() ? list : u" SET " + list;
    }

    std::vector<SqlTableRef> Tables(bool joinForm)
    {
        std::vector<SqlTableRef> tables;
        const std::vector<QueryRow>& rows = Rows(QUERY_ATTR_TABLE);
        for (size_t i = 0; i < rows.size(); ++i) {
            SqlTableRef table;
            table.name = TrimAsciiSpace(rows[i].name1);
            table.alias = TrimAsciiSpace(rows[i].name2);
            if (table.name.empty()) {
                Note(Describe(QUERY_ATTR_TABLE, i) + u" skipped: a table without a name");
                continue;
            }
            table.written = SqlName(table.name);
            const std::u16string database = TrimAsciiSpace(rows[i].expression);
            if (!database.empty())
                table.written += u" IN " + SqlQuoted(database);
            if (!table.alias.empty())
                table.written += (m_bDisplay && !joinForm ? u"  AS  " : u" AS ") + SqlName(table.alias);
            tables.push_back(std::move(table));
        }
        return tables;
    }

    // The FROM part; an update query has its tables without the word FROM.
    std::u16string From()
    {
        const std::vector<QueryRow>& joins = Rows(QUERY_ATTR_JOIN);
        const std::vector<SqlTableRef> tables = Tables(!joins.empty());
        std::u16string list;
        if (!joins.empty()) {
            list = JoinedFromList(tables, joins, m_bDisplay, m_notes);
            if (m_bDisplay)
                list += u" ";
        } else {
            for (const SqlTableRef& table : tables) {
                if (!list.empty())
                    list += m_bDisplay ? u"," : u", ";
                list += table.written;
            }
        }
        if (list.empty() || m_nType == QUERY_UPDATE)
            return list;
        return (m_bDisplay ? u"  FROM " : u" FROM ") + list;
    }

    // WHERE or HAVING: one condition as stored, several bracketed and ANDed.
    std::u16string Conditions(int32_t attribute, const char16_t* keyword)
    {
        const std::vector<QueryRow>& rows = Rows(attribute);
        std::vector<const std::u16string*> usable;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (IsBlank(rows[i].expression))
                Note(Describe(attribute, i) + u" skipped: a condition without an expression");
            else
                usable.push_back(&rows[i].expression);
        }
        // The display layout keeps a WHERE part in every text: one blank without condition rows,
        // the bare keyword when none of them holds an expression.
        if (usable.empty() && m_bDisplay && attribute == QUERY_ATTR_WHERE)
            return rows.empty() ? u" " : keyword;
        if (usable.empty())
            return {};
        std::u16string text = keyword;
        if (usable.size() == 1)
            return text + *usable.front();
        for (size_t i = 0; i < usable.size(); ++i)
            text += (i > 0 ? u" AND (" : u"(") + *usable[i] + u")";
        return text;
    }

    // GROUP BY; in a crosstab the column heading's own grouping row (flag 1) belongs to PIVOT.
    std::u16string GroupBy()
    {
        std::u16string list;
        const std::vector<QueryRow>& rows = Rows(QUERY_ATTR_GROUP);
        for (size_t i = 0; i < rows.size(); ++i) {
            if (IsBlank(rows[i].expression)) {
                Note(Describe(QUERY_ATTR_GROUP, i) + u" skipped: a grouping without an expression");
                continue;
            }
            if (m_nType == QUERY_CROSSTAB && rows[i].flag == 1)
                continue;
            if (!list.empty())
                list += u", ";
            list += rows[i].expression;
        }
        return list.empty() ? list : u" GROUP BY " + list;
    }

    std::u16string OrderBy()
    {
        const std::vector<QueryRow>& keys = Rows(QUERY_ATTR_ORDER);
        std::u16string list;
        for (size_t i = 0; i < keys.size(); ++i) {
            if (IsBlank(keys[i].expression)) {
                Note(Describe(QUERY_ATTR_ORDER, i) + u" skipped: a sort key without an expression");
                continue;
            }
            const bool descending = keys[i].name1 == u"D" || keys[i].name1 == u"d";
            if (m_bDisplay) {
                list += keys[i].expression + (descending ? u" DESC ," : u",");
            } else {
                if (!list.empty())
                    list += u", ";
                list += keys[i].expression + (descending ? u" DESC" : u"");
            }
        }
        if (list.empty())
            return list;
        if (m_bDisplay)
            DropLast(list, 1);
        return u" ORDER BY " + list;
    }

    const QueryAttributeLists& m_lists;
    const bool m_bDisplay;
    const QueryRow* m_pType = nullptr;
    const QueryRow* m_pModifier = nullptr;
    int32_t m_nType = QUERY_SELECT;
    std::vector<std::u16string> m_notes;
};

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

QuerySqlResult RebuildQuerySql(const QueryAttributeLists& lists, QuerySqlLayout layout)
{
    return CQueryText(lists, layout).Build();
}

std::u16string BuildQueryText(const QueryAttributeLists& lists)
{
    return RebuildQuerySql(lists, QuerySqlLayout::Display).text;
}

std::u16string BuildFromText(const QueryAttributeLists& lists, int32_t queryType)
{
    return CQueryText(lists, QuerySqlLayout::Display).FromPart(queryType);
}

std::u16string AccessQuerySql(const std::vector<QueryRow>& rows, int32_t objectId)
{
    return RebuildQuerySql(GroupQueryRows(rows, objectId), QuerySqlLayout::Access).text;
}

std::u16string QuerySqlText(const CScanResult& result, int32_t objectId)
{
    const auto rows = result.queryDefinitions.find(objectId);
    return rows == result.queryDefinitions.end() ? std::u16string() : BuildQueryText(GroupQueryRows(rows->second, objectId));
}

// ---- the frame's steps ----

std::u16string CFrameCore::ShowQuerySql(const std::vector<QueryRow>& rows, int32_t objectId)
{
    m_attributeLists = GroupQueryRows(rows, objectId);
    QuerySqlResult result = RebuildQuerySql(m_attributeLists, QuerySqlLayout::Display);
    for (const std::u16string& note : result.notes)
        AppendLog(u"Query " + DecimalText(objectId) + u": " + note + u".");
    m_ui.ShowRecordList(false);
    m_ui.SetQueryText(result.text);
    return result.text;
}

std::u16string CFrameCore::BuildQuerySql() { return BuildQueryText(m_attributeLists); }

std::u16string CFrameCore::BuildFromClause(int32_t queryType) { return BuildFromText(m_attributeLists, queryType); }
