// The SQL text rebuilt from query catalog rows.

#include <gtest/gtest.h>

#include "catalog/HeadlessUi.h"
#include "catalog/QuerySql.h"
#include "catalog/FrameCore.h"
#include "catalog/SqlNames.h"
#include "reader/TextUtil.h"

namespace {

// Builds one catalog row. As used below, attribute is the row's role (1 type, 2 parameter, 3
// modifier, 5 table, 6 output column, 7 join, 8 condition, 11 sort) and flag holds that role's
// number. Every row belongs to object 7.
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

// Groups the rows of object 7 and rebuilds the text in the query box's display layout.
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
    // Traced: Amount in name1 makes the second column an alias, join flag 2 gives LEFT JOIN, and
    // the sort row's D gives DESC. The display layout puts one blank before SELECT, two before
    // FROM and WHERE, and a blank before the semicolon.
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
    // Both join rows start from Orders. The display form closes the first join with " )" and adds
    // the second join after two blanks.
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
    // For type 4 the table comes right after UPDATE, and each assignment is name2=expression with
    // no blanks. The single condition follows WHERE without brackets.
    EXPECT_EQ(Sql(rows), " UPDATE Products SET Price=[Price]*1.1 WHERE Products.Discontinued = False;");
}

// A labelled row set and the text it must rebuild; the label is printed on a mismatch.
struct SqlCase {
    const char* what;
    std::vector<QueryRow> rows;
    const char* expected;
};

TEST(QuerySql, EdgeCases)
{
    // Traced: modifier flag 2 adds DISTINCT after two blanks, and flag 8 adds DISTINCTROW. With no
    // output column the list is *, so Row(0) alone gives " SELECT * ;". A table alias is trimmed
    // and written with two blanks around AS, and tables are separated by a bare comma. Only a sort
    // name of D or d means DESC, so desc sorts ascending. A blank assignment or condition is
    // dropped, and two kept conditions are each bracketed and ANDed.
    const SqlCase cases[] = {
        // The modifier row's DISTINCT holds for a select query too (it was lost when the type
        // row replaced the prefix).
        {"distinct modifier of a select query",
         {Row(1, 1), Row(3, 2), Row(6, 0, u"", u"", u"a")},
         " SELECT  DISTINCT a ;"},
        {"type 2 keeps the distinct prefix",
         {Row(1, 2), Row(3, 2), Row(6, 0, u"", u"", u"a"), Row(5, 0, u"T")},
         " SELECT  DISTINCT a  FROM T ;"},
        {"distinctrow modifier", {Row(3, 8), Row(6, 0, u"", u"", u"a")}, " SELECT  DISTINCTROW a ;"},
        {"no type and no modifier", {Row(6, 0, u"", u"", u"a"), Row(5, 0, u"T")}, " SELECT a  FROM T ;"},
        // Without output columns a query takes every column; a delete query stays a delete.
        {"no columns and no joins", {Row(1, 1), Row(5, 0, u"T")}, " SELECT *  FROM T ;"},
        {"delete query without columns", {Row(1, 5), Row(5, 0, u"T")}, " DELETE *  FROM T ;"},
        {"nothing usable", {Row(0)}, " SELECT * ;"},
        {"simple form alias has two blanks around AS; column alias one",
         {Row(1, 1), Row(5, 0, u"Orders", u" O "), Row(5, 0, u"Lines"), Row(6, 0, u" Total ", u"", u"O.Sum")},
         " SELECT O.Sum AS Total  FROM Orders  AS  O,Lines ;"},
        {"ascending unless D or d",
         {Row(1, 1), Row(6, 0, u"", u"", u"a"), Row(11, 0, u"desc", u"", u"a"), Row(11, 0, u"d", u"", u"b")},
         " SELECT a  ORDER BY a,b DESC ;"},
        {"delete query", {Row(1, 5), Row(5, 0, u"T"), Row(6, 0, u"", u"", u"T.*")}, " DELETE T.*  FROM T ;"},
        // A union query is its stored member texts joined by UNION (UNION ALL with modifier bit
        // 1), with nothing before them.
        {"union query joins its members",
         {Row(1, 9), Row(5, 0, u"", u"", u"[Q1]"), Row(5, 0, u"", u"", u"[Q2]")},
         "[Q1] UNION [Q2];"},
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
    // The two join rows name the same pair A, B, so they form one join. Its conditions are each
    // bracketed and joined by AND in row order.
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
    // Join rows name tables by alias, the join form writes each table as name AS alias, and join
    // flag 3 gives RIGHT JOIN.
    EXPECT_EQ(Sql(rows), " SELECT C.Name  FROM Customers AS C RIGHT JOIN Orders AS O ON C.ID = O.CustID  ;");
}

TEST(QuerySql, GroupingKeepsLoadOrderPerAttribute)
{
    std::vector<QueryRow> rows = {Row(6, 0, u"", u"", u"second"), Row(5, 0, u"T"), Row(6, 0, u"", u"", u"third")};
    rows.insert(rows.begin(), Row(6, 0, u"", u"", u"first"));
    // The insert puts "first" ahead of the others, so the attribute 6 list must read first,
    // second, third even with a table row between them. Two attributes give two lists, and object
    // 8 owns no rows, which gives an empty map.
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
    // ShowQuerySql returns the text and also fills the query box. It hides the record list shown
    // above and keeps the grouped lists (attributes 1, 5 and 6) in m_attributeLists.
    // BuildFromClause and BuildQuerySql rebuild from those lists without the rows.
    const std::u16string text = core.ShowQuerySql(rows, 7);
    EXPECT_EQ(text, u" DELETE T.*  FROM T ;");
    EXPECT_EQ(ui.m_strQueryText, text);
    EXPECT_FALSE(ui.m_bRecordListVisible);
    ASSERT_EQ(core.m_attributeLists.size(), 3u);
    EXPECT_EQ(core.BuildFromClause(5), u"  FROM T");
    EXPECT_EQ(core.BuildQuerySql(), text);
}

std::string AccessSql(const std::vector<QueryRow>& rows) { return U16ToUtf8(AccessQuerySql(rows, 7)); }

// Rebuilds in Access's layout and returns the notes on skipped rows along with the text.
QuerySqlResult Rebuilt(const std::vector<QueryRow>& rows)
{
    return RebuildQuerySql(GroupQueryRows(rows, 7), QuerySqlLayout::Access);
}

// Row sets for what the bundled query files do not hold, in Access's layout. The expected texts
// are derived beside each case from the row meanings: modifier bits 2 DISTINCT, 4 owner access,
// 16 TOP (its value in name1), 32 PERCENT; parameter flags are DAO data types (4 Long, 5
// Currency, 8 Date, 10 Text), written with the Jet SQL type names; a table row's expression is
// the database it lives in; and the Jet SQL grammar (SELECT [DISTINCT] [TOP n [PERCENT]], FROM
// table IN 'database', PARAMETERS name type, ...; ... WITH OWNERACCESS OPTION).
TEST(QuerySql, AccessLayoutOfWhatTheFixturesLack)
{
    // Traced: 16|32 with 25 in name1 gives TOP 25 PERCENT, and 16|2 gives DISTINCT TOP 10.
    // Modifier 4 appends WITH OWNERACCESS OPTION after WHERE. A make-table type row holds the
    // target in name1 and its database in expression, and the quote in Jo's is doubled. Parameter
    // flag 99 matches no type and is written Value; Count is bracketed while City is not. A
    // union's member texts come from the table rows' expressions, with ORDER BY after them. A
    // data-definition text is kept without an added semicolon.
    const SqlCase cases[] = {
        {"top percent",
         {Row(1, 1), Row(3, 16 | 32, u"25"), Row(5, 0, u"Orders"), Row(6, 0, u"", u"", u"Orders.Total"),
          Row(11, 0, u"D", u"", u"Orders.Total")},
         "SELECT TOP 25 PERCENT Orders.Total FROM Orders ORDER BY Orders.Total DESC;"},
        {"distinct top without percent",
         {Row(1, 1), Row(3, 16 | 2, u"10"), Row(5, 0, u"T"), Row(6, 0, u"", u"", u"T.a")},
         "SELECT DISTINCT TOP 10 T.a FROM T;"},
        {"distinctrow",
         {Row(1, 1), Row(3, 8), Row(5, 0, u"T"), Row(6, 0, u"", u"", u"T.a")},
         "SELECT DISTINCTROW T.a FROM T;"},
        {"owner access",
         {Row(1, 1), Row(3, 4), Row(5, 0, u"T"), Row(6, 0, u"", u"", u"T.a"), Row(8, 0, u"", u"", u"T.a>1")},
         "SELECT T.a FROM T WHERE T.a>1 WITH OWNERACCESS OPTION;"},
        {"remote database of a table",
         {Row(1, 1), Row(5, 0, u"Customers", u"", u"C:\\Data\\Other.mdb"), Row(6, 0, u"", u"", u"Customers.Name")},
         "SELECT Customers.Name FROM Customers IN 'C:\\Data\\Other.mdb';"},
        {"make-table into another database, quote doubled",
         {Row(1, 2, u"Old Orders", u"", u"D:\\Jo's.mdb"), Row(5, 0, u"Orders"), Row(6, 0, u"", u"", u"Orders.*")},
         "SELECT Orders.* INTO [Old Orders] IN 'D:\\Jo''s.mdb' FROM Orders;"},
        {"parameters of several types",
         {Row(1, 1), Row(2, 8, u"Start Date"), Row(2, 4, u"Count"), Row(2, 10, u"City"), Row(2, 5, u"Amount"),
          Row(2, 99, u"Odd"), Row(5, 0, u"Orders"), Row(6, 0, u"", u"", u"Orders.ID"),
          Row(8, 0, u"", u"", u"Orders.Placed>=[Start Date]")},
         "PARAMETERS [Start Date] DateTime, [Count] Long, City Text ( 255 ), Amount Currency, Odd Value; "
         "SELECT Orders.ID FROM Orders WHERE Orders.Placed>=[Start Date];"},
        {"names that need brackets",
         {Row(1, 1), Row(5, 0, u"Order Details", u"2nd"), Row(5, 0, u"Select"), Row(5, 0, u"Größe"),
          Row(6, 0, u"Unit Price", u"", u"[2nd].UnitPrice")},
         "SELECT [2nd].UnitPrice AS [Unit Price] FROM [Order Details] AS [2nd], [Select], Größe;"},
        {"update with several assignments",
         {Row(1, 4), Row(5, 0, u"Products"), Row(6, 0, u"", u"Price", u"[Price]*1.1"),
          Row(6, 0, u"", u"Stock", u"0")},
         "UPDATE Products SET Price = [Price]*1.1, Stock = 0;"},
        {"union all with a sort key",
         {Row(1, 9), Row(3, 1), Row(5, 0, u"", u"X1", u"SELECT a FROM T"), Row(5, 0, u"", u"X2", u"SELECT a FROM U"),
          Row(11, 0, u"", u"", u"a")},
         "SELECT a FROM T UNION ALL SELECT a FROM U ORDER BY a;"},
        {"data definition keeps its stored text",
         {Row(1, 7, u"", u"", u"CREATE INDEX ix ON T (a)")},
         "CREATE INDEX ix ON T (a)"},
    };
    for (const SqlCase& c : cases)
        EXPECT_EQ(AccessSql(c.rows), c.expected) << c.what;
}

// Join trees in Access's layout. The left side of a join is the table its row names first, not
// the first table row; a join that reaches a tree from outside brackets the tree on its side;
// two trees joined keep a bracket each (Jet SQL's nested join form).
TEST(QuerySql, JoinTrees)
{
    // In the two-tree case the first and last join rows both name A, B and merge into one join.
    // C-D forms the second tree with flag 3, and the B-C row joins the two trees, so each side
    // keeps its brackets. In the last case A takes part in no join, so it comes before the join,
    // separated by a comma.
    const SqlCase cases[] = {
        {"left side from the join row, not from the first table row",
         {Row(1, 1), Row(5, 0, u"Orders"), Row(5, 0, u"Customers"), Row(6, 0, u"", u"", u"Orders.ID"),
          Row(7, 1, u"Customers", u"Orders", u"Customers.CustomerID = Orders.CustomerID")},
         "SELECT Orders.ID FROM Customers INNER JOIN Orders ON Customers.CustomerID = Orders.CustomerID;"},
        {"three tables in a chain, bracketed names",
         {Row(1, 1), Row(5, 0, u"Orders"), Row(5, 0, u"Order Details"), Row(5, 0, u"Products"),
          Row(6, 0, u"", u"", u"Products.Name"),
          Row(7, 1, u"Orders", u"Order Details", u"Orders.OrderID = [Order Details].OrderID"),
          Row(7, 2, u"Order Details", u"Products", u"[Order Details].ProductID = Products.ProductID")},
         "SELECT Products.Name FROM (Orders INNER JOIN [Order Details] ON Orders.OrderID = [Order Details].OrderID) "
         "LEFT JOIN Products ON [Order Details].ProductID = Products.ProductID;"},
        {"three tables, the tree reached from its left",
         {Row(1, 1), Row(5, 0, u"A"), Row(5, 0, u"B"), Row(5, 0, u"C"), Row(6, 0, u"", u"", u"A.x"),
          Row(7, 1, u"B", u"C", u"B.k = C.k"), Row(7, 2, u"A", u"B", u"A.k = B.k")},
         "SELECT A.x FROM A LEFT JOIN (B INNER JOIN C ON B.k = C.k) ON A.k = B.k;"},
        {"two trees joined, aliases, two conditions of one join",
         {Row(1, 1), Row(5, 0, u"T", u"A"), Row(5, 0, u"T", u"B"), Row(5, 0, u"U", u"C"), Row(5, 0, u"U", u"D"),
          Row(6, 0, u"", u"", u"A.x"), Row(7, 1, u"A", u"B", u"A.p = B.p"), Row(7, 3, u"C", u"D", u"C.q = D.q"),
          Row(7, 1, u"B", u"C", u"B.r = C.r"), Row(7, 1, u"A", u"B", u"A.s = B.s")},
         "SELECT A.x FROM (T AS A INNER JOIN T AS B ON (A.p = B.p) AND (A.s = B.s)) INNER JOIN "
         "(U AS C RIGHT JOIN U AS D ON C.q = D.q) ON B.r = C.r;"},
        {"tables outside the joins come first, in row order",
         {Row(1, 1), Row(5, 0, u"A"), Row(5, 0, u"B"), Row(5, 0, u"C"), Row(6, 0, u"", u"", u"*"),
          Row(7, 1, u"B", u"C", u"B.k = C.k")},
         "SELECT * FROM A, B INNER JOIN C ON B.k = C.k;"},
    };
    for (const SqlCase& c : cases)
        EXPECT_EQ(AccessSql(c.rows), c.expected) << c.what;
}

// Damaged row sets: the best text the rows allow, and a note for every row left out.
TEST(QuerySql, DamagedRowsGiveTheBestTextAndSayWhatWasSkipped)
{
    // A row set, the Access-layout text it still yields, and the notes expected in exactly this
    // order.
    struct DamageCase {
        const char* what;
        std::vector<QueryRow> rows;
        const char* expected;
        std::vector<const char*> notes;
    };
    // Traced: join rows are counted from 1 among the join rows, so A-Gone is row 1. In the cycle
    // the third join is dropped and the first two nest. The name a matches A, so that row counts
    // as a self-join. Join kind 9 falls back to INNER. With type 77, the blank column, blank table
    // and empty condition are each skipped with a note, numbered within their attribute. A
    // pass-through with no stored text leaves only the semicolon.
    const DamageCase cases[] = {
        {"missing type row and an unknown attribute",
         {Row(5, 0, u"T"), Row(6, 0, u"", u"", u"T.a"), Row(42, 3, u"junk")},
         "SELECT T.a FROM T;",
         {"1 row(s) of unknown attribute 42 skipped", "no type row: read as a select query"}},
        {"join naming a table without a table row",
         {Row(1, 1), Row(5, 0, u"A"), Row(5, 0, u"B"), Row(6, 0, u"", u"", u"A.x"),
          Row(7, 1, u"A", u"Gone", u"A.k = Gone.k"), Row(7, 1, u"A", u"B", u"A.k = B.k")},
         "SELECT A.x FROM A INNER JOIN B ON A.k = B.k;",
         {"join row 1 (A, Gone): names a table that has no table row"}},
        {"joins forming a cycle",
         {Row(1, 1), Row(5, 0, u"A"), Row(5, 0, u"B"), Row(5, 0, u"C"), Row(6, 0, u"", u"", u"A.x"),
          Row(7, 1, u"A", u"B", u"A.k = B.k"), Row(7, 1, u"B", u"C", u"B.k = C.k"), Row(7, 1, u"C", u"A", u"C.k = A.k")},
         "SELECT A.x FROM (A INNER JOIN B ON A.k = B.k) INNER JOIN C ON B.k = C.k;",
         {"join 3 (C, A): would close a cycle of joins"}},
        {"a table joined to itself and an unknown join kind",
         {Row(1, 1), Row(5, 0, u"A"), Row(5, 0, u"B"), Row(6, 0, u"", u"", u"A.x"), Row(7, 1, u"A", u"a", u"A.k = A.j"),
          Row(7, 9, u"A", u"B", u"A.k = B.k")},
         "SELECT A.x FROM A INNER JOIN B ON A.k = B.k;",
         {"join row 1 (A, a): joins a table to itself", "join row 2 (A, B): unknown join kind 9, written as an inner join"}},
        {"unknown query type, empty rows",
         {Row(1, 77), Row(5, 0, u" "), Row(5, 0, u"T"), Row(6, 0, u"", u"", u" "), Row(6, 0, u"", u"", u"T.a"),
          Row(8, 0, u"", u"", u"")},
         "SELECT T.a FROM T;",
         {"unknown query type 77: read as a select query", "attribute 6 row 1 skipped: an output column without an expression",
          "attribute 5 row 1 skipped: a table without a name", "attribute 8 row 1 skipped: a condition without an expression"}},
        {"pass-through without text", {Row(1, 8, u"ODBC;")}, ";", {"the type row holds no query text"}},
    };
    for (const DamageCase& c : cases) {
        const QuerySqlResult result = Rebuilt(c.rows);
        EXPECT_EQ(U16ToUtf8(result.text), c.expected) << c.what;
        std::vector<std::string> notes;
        for (const std::u16string& note : result.notes)
            notes.push_back(U16ToUtf8(note));
        // The notes are compared as a whole list, so an extra, missing or reordered note fails.
        EXPECT_EQ(notes, std::vector<std::string>(c.notes.begin(), c.notes.end())) << c.what;
    }
}

TEST(QuerySql, ManyDamagedRowsGiveFewNotes)
{
    std::vector<QueryRow> rows = {Row(1, 1), Row(5, 0, u"T"), Row(6, 0, u"", u"", u"T.a")};
    for (int i = 0; i < 5000; ++i)
        rows.push_back(Row(8, 0, u"", u"", u" "));
    const QuerySqlResult result = Rebuilt(rows);
    EXPECT_EQ(U16ToUtf8(result.text), "SELECT T.a FROM T;");
    // The 5000 blank conditions give 5000 notes. Only 50 are kept, then one line counts the rest:
    // 5000 - 50 = 4950, making 51 notes in all.
    ASSERT_EQ(result.notes.size(), 51u);
    EXPECT_EQ(result.notes.back(), u"4950 more notes on this query left out");
}

TEST(QuerySql, ShowQuerySqlLogsTheSkippedRows)
{
    CHeadlessUi ui;
    CFrameCore core(ui);
    const std::vector<QueryRow> rows = {Row(1, 1), Row(5, 0, u"A"), Row(6, 0, u"", u"", u"A.x"),
                                        Row(7, 1, u"A", u"Gone", u"A.k = Gone.k")};
    // The join row naming Gone is dropped, so no join is left after FROM A. The one note is logged
    // as Query 7, a colon, the note and a full stop.
    EXPECT_EQ(core.ShowQuerySql(rows, 7), u" SELECT A.x  FROM A  ;");
    const std::vector<std::u16string> lines = ui.LogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], u"Query 7: join row 1 (A, Gone): names a table that has no table row.");
}

// A name is bare only when an SQL engine reads it as one identifier: a letter first, letters,
// digits and underscores after it, and no reserved word (Jet SQL's bracket rule).
TEST(QuerySql, NamesAreBracketedWhereTheyMustBe)
{
    // Traced: ö and ä count as letters, so Größe stays bare, but € does not. A leading digit or
    // underscore needs brackets. Reserved words are bracketed whether lower-case (select) or
    // capitalised (Date). A name already in brackets is not wrapped again, and the empty name
    // becomes [].
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"Orders", u"Orders"},
        {u"Table2_1", u"Table2_1"},
        {u"Größe", u"Größe"},
        {u"Användare", u"Användare"},
        {u"Order Details", u"[Order Details]"},
        {u"2019Sales", u"[2019Sales]"},
        {u"_hidden", u"[_hidden]"},
        {u"a-b", u"[a-b]"},
        {u"Cost€", u"[Cost€]"},
        {u"select", u"[select]"},
        {u"Date", u"[Date]"},
        {u"[Order Details]", u"[Order Details]"},
        {u"", u"[]"},
    };
    for (const auto& [name, written] : cases)
        EXPECT_EQ(SqlName(name), written) << U16ToUtf8(name);
}

}  // namespace
