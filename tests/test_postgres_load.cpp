// The save straight into a PostgreSQL server, as far as it goes without one: which outputs
// name a server, the connection text shown without its password, and a server that cannot
// be reached failing cleanly with the reason and without the password. Loads into a real
// server run in tests/postgresql/, which also runs the tests here that need a server (named
// by PAGELENS_TEST_POSTGRES_URI; they are skipped without it).

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <cstdlib>
#include <string>

#include "export/PostgresLoad.h"
#include "export/PostgresUri.h"
#include "export/RecoveredDataExport.h"
#include "reader/TextUtil.h"

namespace {

TEST(PostgresLoad, ServerUrisAndTheirDisplayForm)
{
    const std::pair<const char*, const char*> cases[] = {
        {"postgresql://u@h:5432/db", "postgresql://u@h:5432/db"},
        {"postgres://u:s3cret@h/db", "postgres://u:***@h/db"},
        {"postgresql://u:p@ss@h/db?sslmode=require", "postgresql://u:***@h/db?sslmode=require"},
        {"postgresql:///db?host=/run/pg&password=s3cret&user=u", "postgresql:///db?host=/run/pg&password=***&user=u"},
        {"postgresql://h/db?user=u&password=s3cret", "postgresql://h/db?user=u&password=***"},
    };
    for (const auto& [uri, shown] : cases) {
        EXPECT_TRUE(IsPostgresUri(uri)) << uri;
        EXPECT_EQ(FormatFromPath(uri), ExportFormat::PostgresServer);
        EXPECT_EQ(PostgresUriForDisplay(uri), shown);
    }
    for (const char* other : {"out.sql", "postgresql.sqlite", "dir/postgres://x"})
        EXPECT_FALSE(IsPostgresUri(other)) << other;
}

TEST(PostgresLoad, UriRememberedWithoutItsPassword)
{
    const std::pair<const char*, const char*> cases[] = {
        {"postgresql://u@h:5432/db", "postgresql://u@h:5432/db"},
        {"postgres://u:s3cret@h/db", "postgres://u@h/db"},
        {"postgresql://u:p@ss@h/db?sslmode=require", "postgresql://u@h/db?sslmode=require"},
        {"postgresql://u:@h", "postgresql://u@h"},
        {"postgresql:///db?host=/run/pg&password=s3cret&user=u", "postgresql:///db?host=/run/pg&user=u"},
        {"postgresql://h/db?user=u&password=s3cret", "postgresql://h/db?user=u"},
        {"postgresql://h/db?password=s3cret", "postgresql://h/db"},
        {"postgresql://u:a:b@h/db?password=x&password=y", "postgresql://u@h/db"},
        {"postgresql://h/db?passwordless=1", "postgresql://h/db?passwordless=1"},
        {"postgresql://h/db?pass%77ord=s3cret&user=u", "postgresql://h/db?user=u"},
        {"postgresql://h/db?pass%7=x", "postgresql://h/db?pass%7=x"},
        {"postgresql://", "postgresql://"},
    };
    for (const auto& [uri, kept] : cases)
        EXPECT_EQ(PostgresUriWithoutPassword(uri), kept) << uri;
}

TEST(PostgresLoad, AnUnreachableServerFailsWithItsReason)
{
    CPostgresLoadWriter writer("postgresql:///db?host=/nonexistent-pagelens&user=u&connect_timeout=2", "", false,
                               "s3cret");
    ExportSchema schema;
    EXPECT_FALSE(writer.Begin(schema));
    EXPECT_EQ(writer.Error().rfind("cannot connect to the server: ", 0), 0u) << writer.Error();
    EXPECT_EQ(writer.Error().find("s3cret"), std::string::npos);
    EXPECT_NE(CPostgresLoadWriter::TestConnection("postgresql:///db?host=/nonexistent-pagelens", ""), "");
}

// The first column of the first row of a query's result; empty on a failure.
std::string QueryValue(pg_conn* conn, const char* sql)
{
    PGresult* result = PQexec(conn, sql);
    std::string value;
    if (PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) > 0)
        value = PQgetvalue(result, 0, 0);
    else
        ADD_FAILURE() << sql << ": " << PQresultErrorMessage(result);
    PQclear(result);
    return value;
}

// Rows that fill many of the messages the rows travel in, one row longer than a message, and
// values that the copy format escapes, arrive whole and in order.
TEST(PostgresLoad, RowsOfManyMessagesArriveWhole)
{
    const char* uri = std::getenv("PAGELENS_TEST_POSTGRES_URI");
    if (uri == nullptr || *uri == 0)
        GTEST_SKIP() << "no server (tests/postgresql/export_postgresql.sh runs this test with one)";
    ExportSchema schema;
    ExportTable table;
    table.name = u"many";
    table.columns = {ExportColumn{u"n", COL_LONG}, ExportColumn{u"t", COL_MEMO}};
    schema.tables = {table};
    const int kRows = 3000;
    const size_t kLong = 3 * CPostgresLoadWriter::kCopyChunkBytes + 17;
    {
        CPostgresLoadWriter writer(uri, "many_messages", false);
        ASSERT_TRUE(writer.Begin(schema)) << writer.Error();
        ASSERT_TRUE(writer.BeginTable(0));
        std::vector<DataValue> row(2);
        row[0].kind = DataKind::Integer;
        row[1].kind = DataKind::Text;
        for (int i = 0; i < kRows; ++i) {
            row[0].integer = i;
            row[1].text = i == kRows / 2 ? std::u16string(kLong, u'x') : u"line\\.\t" + DecimalText(i) + u"\r\n\\";
            ASSERT_TRUE(writer.WriteRow(row)) << writer.Error();
        }
        ASSERT_TRUE(writer.EndTable());
        ASSERT_TRUE(writer.Finish()) << writer.Error();
    }
    pg_conn* conn = PQconnectdb(uri);
    ASSERT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
    EXPECT_EQ(QueryValue(conn, "SELECT count(*) FROM many_messages.many"), std::to_string(kRows));
    EXPECT_EQ(QueryValue(conn, "SELECT count(*) FROM many_messages.many WHERE n <> 1500 AND "
                               "t <> 'line' || E'\\\\.\\t' || n || E'\\r\\n\\\\'"),
              "0");
    EXPECT_EQ(QueryValue(conn, "SELECT length(t) FROM many_messages.many WHERE n = 1500"), std::to_string(kLong));
    EXPECT_EQ(QueryValue(conn, "SELECT min(n) || ' ' || max(n) || ' ' || sum(n) FROM many_messages.many"),
              "0 2999 4498500");
    PQfinish(conn);
}

}  // namespace
