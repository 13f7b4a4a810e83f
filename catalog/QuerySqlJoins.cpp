// Join trees of rebuilt queries. A join row holds the two tables it joins (name1 left, name2
// right), the kind in its flag (1 inner, 2 left, 3 right) and one condition in its expression.
// The rows carry no tree: it follows from which tables each row connects. Every kept join either
// brings a new table to a tree or connects two trees, so a join's text is built once, from the
// texts of its two sides, and the work stays linear in the rows.

#include "catalog/QuerySqlJoins.h"

#include <algorithm>
#include <map>

#include "catalog/ListingText.h"

namespace {

// Access keeps a query to a few dozen tables; join rows beyond this many are damage.
constexpr size_t kMaxJoins = 256;

std::u16string Folded(const std::u16string& text)
{
    std::u16string folded = text;
    for (char16_t& c : folded)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return folded;
}

// Finds the table row that a join row's name stands for: the table with that alias, else the
// table with that name and no alias, else the first table with that name; letter case aside.
class CTableFinder {
public:
    explicit CTableFinder(const std::vector<SqlTableRef>& tables)
    {
        for (size_t i = 0; i < tables.size(); ++i) {
            if (!tables[i].alias.empty())
                m_byAlias.emplace(Folded(tables[i].alias), i);
            else
                m_byBareName.emplace(Folded(tables[i].name), i);
            m_byName.emplace(Folded(tables[i].name), i);
        }
    }

    int Find(const std::u16string& name) const
    {
        const std::u16string key = Folded(name);
        for (const auto* index : {&m_byAlias, &m_byBareName, &m_byName}) {
            const auto it = index->find(key);
            if (it != index->end())
                return static_cast<int>(it->second);
        }
        return -1;
    }

private:
    std::map<std::u16string, size_t> m_byAlias;
    std::map<std::u16string, size_t> m_byBareName;
    std::map<std::u16string, size_t> m_byName;
};

struct Join {
    int left = 0;
    int right = 0;
    int32_t kind = 1;
    std::vector<std::u16string> conditions;
};

const char16_t* JoinKeyword(int32_t kind)
{
    switch (kind) {
    case 2: return u" LEFT JOIN ";
    case 3: return u" RIGHT JOIN ";
    default: return u" INNER JOIN ";
    }
}

std::u16string JoinCondition(const std::vector<std::u16string>& conditions)
{
    if (conditions.size() == 1)
        return conditions.front();
    std::u16string text;
    for (const std::u16string& condition : conditions) {
        if (!text.empty())
            text += u" AND ";
        text += u"(" + condition + u")";
    }
    return text;
}

std::u16string RowText(size_t index, const QueryRow& row)
{
    return u"join row " + DecimalText(static_cast<long long>(index) + 1) + u" (" + TrimAsciiSpace(row.name1) + u", " +
           TrimAsciiSpace(row.name2) + u")";
}

// The join rows as joins between table indexes: unusable rows left out, the conditions of rows
// that join the same two tables gathered in the first of them.
std::vector<Join> CollectJoins(const std::vector<SqlTableRef>& tables, const std::vector<QueryRow>& rows,
                               std::vector<std::u16string>& skipped)
{
    const CTableFinder finder(tables);
    std::vector<Join> joins;
    std::map<std::pair<int, int>, size_t> byPair;
    for (size_t i = 0; i < rows.size(); ++i) {
        const QueryRow& row = rows[i];
        const std::u16string leftName = TrimAsciiSpace(row.name1);
        const std::u16string rightName = TrimAsciiSpace(row.name2);
        const int left = finder.Find(leftName);
        const int right = finder.Find(rightName);
        if (left < 0 || right < 0) {
            skipped.push_back(RowText(i, row) + u": names a table that has no table row");
            continue;
        }
        if (left == right) {
            skipped.push_back(RowText(i, row) + u": joins a table to itself");
            continue;
        }
        const std::u16string condition = TrimAsciiSpace(row.expression);
        const std::pair<int, int> pair = std::minmax(left, right);
        const auto known = byPair.find(pair);
        if (known != byPair.end()) {
            if (!condition.empty())
                joins[known->second].conditions.push_back(condition);
            continue;
        }
        if (joins.size() >= kMaxJoins) {
            skipped.push_back(RowText(i, row) + u": beyond " + DecimalText(kMaxJoins) + u" joins");
            continue;
        }
        if (row.flag < 1 || row.flag > 3)
            skipped.push_back(RowText(i, row) + u": unknown join kind " + DecimalText(row.flag) +
                              u", written as an inner join");
        Join join;
        join.left = left;
        join.right = right;
        join.kind = row.flag >= 1 && row.flag <= 3 ? row.flag : 1;
        if (!condition.empty())
            join.conditions.push_back(condition);
        byPair.emplace(pair, joins.size());
        joins.push_back(std::move(join));
    }
    return joins;
}

}  // namespace

std::u16string JoinedFromList(const std::vector<SqlTableRef>& tables, const std::vector<QueryRow>& rows,
                              bool display, std::vector<std::u16string>& skipped)
{
    // Each tree is kept as its text; tableTree[t] is the tree that holds table t, or -1.
    std::vector<std::u16string> treeText;
    std::vector<bool> treeIsJoin;
    std::vector<int> tableTree(tables.size(), -1);
    auto side = [&](int table) {
        const int tree = tableTree[static_cast<size_t>(table)];
        if (tree < 0)
            return tables[static_cast<size_t>(table)].written;
        if (!treeIsJoin[static_cast<size_t>(tree)])
            return treeText[static_cast<size_t>(tree)];
        return display ? u"(" + treeText[static_cast<size_t>(tree)] + u" ) " : u"(" + treeText[static_cast<size_t>(tree)] + u")";
    };

    const std::vector<Join> joins = CollectJoins(tables, rows, skipped);
    for (size_t i = 0; i < joins.size(); ++i) {
        const Join& join = joins[i];
        const int leftTree = tableTree[static_cast<size_t>(join.left)];
        const int rightTree = tableTree[static_cast<size_t>(join.right)];
        if (leftTree >= 0 && leftTree == rightTree) {
            skipped.push_back(u"join " + DecimalText(static_cast<long long>(i) + 1) + u" (" + tables[join.left].written +
                              u", " + tables[join.right].written + u"): would close a cycle of joins");
            continue;
        }
        std::u16string text = side(join.left) + JoinKeyword(join.kind) + side(join.right) + u" ON " +
                              JoinCondition(join.conditions);
        // The new tree takes the place of the trees it joins; the old texts are no longer needed.
        const int tree = static_cast<int>(treeText.size());
        for (int old : {leftTree, rightTree})
            if (old >= 0)
                treeText[static_cast<size_t>(old)].clear();
        treeText.push_back(std::move(text));
        treeIsJoin.push_back(true);
        for (int& owner : tableTree)
            if (owner == leftTree && leftTree >= 0)
                owner = tree;
        for (int& owner : tableTree)
            if (owner == rightTree && rightTree >= 0)
                owner = tree;
        tableTree[static_cast<size_t>(join.left)] = tree;
        tableTree[static_cast<size_t>(join.right)] = tree;
    }

    std::u16string list;
    std::vector<bool> written(treeText.size(), false);
    for (size_t t = 0; t < tables.size(); ++t) {
        const int tree = tableTree[t];
        if (tree >= 0 && written[static_cast<size_t>(tree)])
            continue;
        if (!list.empty())
            list += u", ";
        if (tree < 0) {
            list += tables[t].written;
        } else {
            list += treeText[static_cast<size_t>(tree)];
            written[static_cast<size_t>(tree)] = true;
        }
    }
    return list;
}
