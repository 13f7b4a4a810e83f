// The save straight into a PostgreSQL server, as far as it goes without one: which outputs
// name a server, the connection text shown without its password, and a server that cannot
// be reached failing cleanly with the reason and without the password. Loads into a real
// server run in tests/postgresql/.

#include <gtest/gtest.h>

#include "export/PostgresLoad.h"
#include "export/PostgresUri.h"
#include "export/RecoveredDataExport.h"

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

}  // namespace
