// The SQL text rebuilt from query catalog rows.

#include <gtest/gtest.h>

#include "HeadlessUi.h"
#include "QuerySql.h"
#include "TextUtil.h"

namespace {

QueryRow Row(int32_t attribute, int32_t flag = 0, std::u16string name1 = {}, std::u16string name2 = {},
             std::u16string expression = {})
{
    QueryRow row;
    row.attribute = attribute;
    row.flag = flag;
    row.name1 = std::move(name1);
    row.name2 = std::move(name2);
    row.expression = std::move(expression);
    row.objectId = 7;
    return row;
}

std::string Sql(const std::vector<QueryRow>& rows) { return U16ToUtf8(BuildQueryText(GroupQueryRows(rows, 7))); }

TEST(QuerySql, SelectWithLeftJoin)
{
    const std::vector<QueryRow> rows = {
        Row(0),
        Row(1, 1),
        Row(5, 0, u"Customers"),
        Row(5, 0, u"Orders"),
        Row(6, 0, u"", u"", u"Customers.Name"),
        Row(6, 0, u"Amount", u"", u"Orders.Total"),
        Row(7, 2, u"Customers", u"Orders", u"Customers.ID = Orders.CustID"),
        Row(8, 0, u"", u"", u"Orders.Total > 100"),
        Row(11, 0, u"D", u"", u"Orders.Total"),
    };
    EXPECT_EQ(Sql(rows),
              " SELECT Customers.Name, Orders.Total AS Amount  FROM Customers LEFT JOIN Orders ON "
              "Customers.ID = Orders.CustID  WHERE Orders.Total > 100 ORDER BY Orders.Total DESC ;");
}

TEST(QuerySql, TwoJoinsNest)
{
    const std::vector<QueryRow> rows = {
        Row(5, 0, u"Orders"),
        Row(5, 0, u"Customers"),
        Row(5, 0, u"Employees"),
        Row(7, 1, u"Orders", u"Customers", u"Orders.CustID = Customers.ID"),
        Row(7, 1, u"Orders", u"Employees", u"Orders.EmpID = Employees.ID"),
    };
    EXPECT_EQ(U16ToUtf8(BuildFromText(GroupQueryRows(rows, 7), 1)),
              "  FROM (Orders INNER JOIN Customers ON Orders.CustID = Customers.ID )  INNER JOIN Employees ON "
              "Orders.EmpID = Employees.ID ");
}

TEST(QuerySql, UpdatePutsTableBeforeSet)
{
    const std::vector<QueryRow> rows = {
        Row(1, 4),
        Row(5, 0, u"Products"),
        Row(6, 0, u"", u"Price", u"[Price]*1.1"),
        Row(8, 0, u"", u"", u"Products.Discontinued = False"),
    };
    EXPECT_EQ(Sql(rows), " UPDATE Products SET Price=[Price]*1.1 WHERE Products.Discontinued = False;");
}

struct SqlCase {
    const char* what;
    std::vector<QueryRow> rows;
    const char* expected;
};

TEST(QuerySql, EdgeCases)
{
    const SqlCase cases[] = {
        {"type row wins over distinct modifier",
         {Row(1, 1), Row(3, 2), Row(6, 0, u"", u"", u"a")},
         " SELECT a ;"},
        {"type 2 keeps the distinct prefix",
         {Row(1, 2), Row(3, 2), Row(6, 0, u"", u"", u"a"), Row(5, 0, u"T")},
         " SELECT  DISTINCT a  FROM T ;"},
        {"distinctrow modifier", {Row(3, 8), Row(6, 0, u"", u"", u"a")}, " SELECT  DISTINCTROW a ;"},
        {"no type and no modifier", {Row(6, 0, u"", u"", u"a"), Row(5, 0, u"T")}, " SELECT a  FROM T ;"},
        {"no columns and no joins", {Row(1, 5), Row(5, 0, u"T")}, " SELECT *  FROM T ;"},
        {"nothing usable", {Row(0)}, " SELECT * ;"},
        {"simple form alias has two blanks around AS; column alias one",
         {Row(1, 1), Row(5, 0, u"Orders", u" O "), Row(5, 0, u"Lines"), Row(6, 0, u" Total ", u"", u"O.Sum")},
         " SELECT O.Sum AS Total  FROM Orders  AS  O,Lines ;"},
        {"ascending unless D or d",
         {Row(1, 1), Row(6, 0, u"", u"", u"a"), Row(11, 0, u"desc", u"", u"a"), Row(11, 0, u"d", u"", u"b")},
         " SELECT a  ORDER BY a,b DESC ;"},
        {"delete query", {Row(1, 5), Row(5, 0, u"T"), Row(6, 0, u"", u"", u"T.*")}, " DELETE T.*  FROM T ;"},
        {"union query lists its members without FROM",
         {Row(1, 9), Row(5, 0, u"", u"", u"[Q1]"), Row(5, 0, u"", u"", u"[Q2]")},
         " SELECT *[Q1] UNION [Q2]  ;"},
        {"several assignments",
         {Row(1, 4), Row(5, 0, u"P"), Row(6, 0, u"", u"A", u"1"), Row(6, 0, u"", u" ", u"ignored"),
          Row(6, 0, u"", u"B", u"2")},
         " UPDATE P SET A=1, B=2 ;"},
        {"several conditions",
         {Row(1, 1), Row(6, 0, u"", u"", u"a"), Row(8, 0, u"", u"", u"a > 1"), Row(8, 0, u"", u"", u" "),
          Row(8, 0, u"", u"", u"a < 9")},
         " SELECT a WHERE (a > 1) AND (a < 9);"},
        {"a blank condition leaves the bare keyword",
         {Row(1, 1), Row(6, 0, u"", u"", u"a"), Row(8, 0, u"", u"", u" ")},
         " SELECT a WHERE ;"},
        {"order column plays no part",
         {Row(1, 1), Row(6, 0, u"", u"", u"b"), Row(6, 0, u"", u"", u"a")},
         " SELECT b, a ;"},
    };
    for (const SqlCase& c : cases)
        EXPECT_EQ(Sql(c.rows), c.expected) << c.what;
}

TEST(QuerySql, JoinConditionsOfOneJoinAreCombined)
{
    const std::vector<QueryRow> rows = {
        Row(1, 1),
        Row(5, 0, u"A"),
        Row(5, 0, u"B"),
        Row(6, 0, u"", u"", u"A.x"),
        Row(7, 1, u"A", u"B", u"A.k1 = B.k1"),
        Row(7, 1, u"A", u"B", u"A.k2 = B.k2"),
    };
    EXPECT_EQ(Sql(rows), " SELECT A.x  FROM A INNER JOIN B ON (A.k1 = B.k1) AND (A.k2 = B.k2)  ;");
}

TEST(QuerySql, AliasFollowsTableInJoinForm)
{
    const std::vector<QueryRow> rows = {
        Row(1, 1),
        Row(5, 0, u"Customers", u"C"),
        Row(5, 0, u"Orders", u"O"),
        Row(6, 0, u"", u"", u"C.Name"),
        Row(7, 3, u"C", u"O", u"C.ID = O.CustID"),
    };
    EXPECT_EQ(Sql(rows), " SELECT C.Name  FROM Customers AS C RIGHT JOIN Orders AS O ON C.ID = O.CustID  ;");
}

TEST(QuerySql, GroupingKeepsLoadOrderPerAttribute)
{
    std::vector<QueryRow> rows = {Row(6, 0, u"", u"", u"second"), Row(5, 0, u"T"), Row(6, 0, u"", u"", u"third")};
    rows.insert(rows.begin(), Row(6, 0, u"", u"", u"first"));
    const QueryAttributeLists lists = GroupQueryRows(rows, 7);
    ASSERT_EQ(lists.size(), 2u);
    ASSERT_EQ(lists.at(6).size(), 3u);
    EXPECT_EQ(lists.at(6)[0].expression, u"first");
    EXPECT_EQ(lists.at(6)[2].expression, u"third");
    EXPECT_TRUE(GroupQueryRows(rows, 8).empty());
}

TEST(QuerySql, ShowQuerySqlPutsTheTextIntoTheQueryBox)
{
    CHeadlessUi ui;
    CFrameCore core(ui);
    ui.ShowRecordList(true);
    std::vector<QueryRow> rows = {Row(1, 5), Row(5, 0, u"T"), Row(6, 0, u"", u"", u"T.*")};
    const std::u16string text = core.ShowQuerySql(rows, 7);
    EXPECT_EQ(text, u" DELETE T.*  FROM T ;");
    EXPECT_EQ(ui.m_strQueryText, text);
    EXPECT_FALSE(ui.m_bRecordListVisible);
    ASSERT_EQ(core.m_attributeLists.size(), 3u);
    EXPECT_EQ(core.BuildFromClause(5), u"  FROM T");
    EXPECT_EQ(core.BuildQuerySql(), text);
}

}  // namespace
