// A load straight into a PostgreSQL server that does not end well commits nothing: a Stop in
// the middle of the viewer's save (between two tables, or while a table's rows stream), and the server going down (stopped at once, as a crash
// would end it) while rows stream in or between two tables. Each leaves the database as it
// was and is reported as stopped or failed, with the reason, never as saved.
//
// It needs a running server of its own, which export_postgresql.sh starts and hands over in
// the environment: PAGELENS_TEST_POSTGRES_URI (a connection to it), and the commands that
// stop it at once (PAGELENS_TEST_POSTGRES_STOP) and start it again
// (PAGELENS_TEST_POSTGRES_START).

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "export/PostgresLoad.h"
#include "export/SaveCommand.h"
#include "reader/TextUtil.h"
#include "tests/support/ScanSession.h"
#include "tests/support/TestData.h"

namespace {

std::string Setting(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

const std::string& Uri()
{
    static const std::string uri = Setting("PAGELENS_TEST_POSTGRES_URI");
    return uri;
}

// One number that `sql` gives on a connection of its own; -1 when the server does not answer.
long long Number(const std::string& sql)
{
    PGconn* conn = PQconnectdb(Uri().c_str());
    long long value = -1;
    if (PQstatus(conn) == CONNECTION_OK) {
        PGresult* result = PQexec(conn, sql.c_str());
        if (PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1)
            value = std::atoll(PQgetvalue(result, 0, 0));
        PQclear(result);
    }
    PQfinish(conn);
    return value;
}

long long SchemaCount(const std::string& schema)
{
    return Number("SELECT count(*) FROM pg_namespace WHERE nspname = '" + schema + "'");
}

// Runs one of the server commands; true when it ended well.
bool RunServerCommand(const char* name)
{
    const std::string command = Setting(name);
    return !command.empty() && std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// The server started again after a test stopped it.
struct ServerRestart {
    ~ServerRestart() { EXPECT_TRUE(RunServerCommand("PAGELENS_TEST_POSTGRES_START")); }
};

// The viewer's save into the server, schema `schema`, of the scanned file.
ExportRequest ServerRequest(const std::string& schema, bool replace)
{
    size_t server = 0;
    while (kSaveFormatChoices.at(server).format != ExportFormat::PostgresServer)
        ++server;
    ExportRequest request = MakeSaveRequest(Uri(), server, false);
    request.schemaName = schema;
    request.force = replace;
    return request;
}

bool IsTableSavedLine(const std::u16string& line)
{
    const std::u16string end = u"] records saved.";
    return line.size() > end.size() && line.compare(line.size() - end.size(), end.size(), end) == 0;
}

bool HasLine(const std::vector<std::u16string>& lines, const std::u16string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Answers Stop once the walk of a table has moved past its first data page, when rows of
// that table are in the COPY that runs.
class CStopInTableUi : public CHeadlessUi {
public:
    void ProgressSetPos(int64_t pos) override
    {
        CHeadlessUi::ProgressSetPos(pos);
        if (m_pCore != nullptr && pos > 0 && !m_bStopped) {
            m_bStopped = true;
            m_nStopRange = m_nProgressUpper;
            m_nStopPosition = pos;
            m_pCore->OnStop();
        }
    }
    CFrameCore* m_pCore = nullptr;  // set once the scan is done
    bool m_bStopped = false;
    int64_t m_nStopPosition = 0;  // rows walked when Stop came
    int64_t m_nStopRange = 0;     // the table's rows + 1 (the walk's last position)
};

class PostgresRollback : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(Uri().empty()) << "run by tests/postgresql/export_postgresql.sh, which starts the server";
        ASSERT_EQ(Number("SELECT 1"), 1) << "the server does not answer at " << Uri();
        // What the viewer's "Test connection" asks finds it too.
        ASSERT_EQ(CPostgresLoadWriter::TestConnection(Uri(), ""), "");
    }
};

// indexTestV2000: Table1 to Table3 with rows, so that a Stop after the rows of the first
// table falls in the middle of the load, with tables made and rows copied in the open
// transaction.
TEST_F(PostgresRollback, StopInTheMiddleOfTheViewersSaveChangesNothing)
{
    const std::u16string shown = Utf8ToU16(PostgresUriForDisplay(Uri()));
    struct Case {
        const char* schema;
        bool existsBefore;  // a complete load was made before, and its Table1 emptied
    };
    for (const Case& c : {Case{"stopped_new", false}, Case{"stopped_replace", true}}) {
        SCOPED_TRACE(c.schema);
        CScanSession scan(TestDataPath("indexTestV2000.mdb"));
        ASSERT_TRUE(scan.accepted);
        const std::string table1 = std::string("\"") + c.schema + "\".\"Table1\"";
        if (c.existsBefore) {
            ASSERT_TRUE(StartSaveRecoveredData(scan.core, ServerRequest(c.schema, false)));
            ASSERT_EQ(scan.MessageTexts().back().rfind(u"Recovered data has been saved to " + shown, 0), 0u)
                << U16ToUtf8(scan.MessageTexts().back());
            ASSERT_GT(Number("SELECT count(*) FROM " + table1), 0);
            ASSERT_GT(Number("WITH gone AS (DELETE FROM " + table1 + " RETURNING 1) SELECT count(*) FROM gone"), 0);
        }
        bool stopped = false;
        scan.ui.m_onLogLine = [&](const std::u16string& line) {
            if (!stopped && IsTableSavedLine(line)) {
                stopped = true;
                scan.core.OnStop();
            }
        };
        ASSERT_TRUE(StartSaveRecoveredData(scan.core, ServerRequest(c.schema, c.existsBefore)));
        scan.ui.m_onLogLine = nullptr;
        EXPECT_TRUE(stopped);
        EXPECT_EQ(scan.MessageTexts().back(), u"Saving recovered data was stopped; " + shown + u" was left as it was.");
        EXPECT_TRUE(HasLine(scan.ui.LogLines(), u"Saving stopped; " + shown + u" was left as it was."));
        EXPECT_FALSE(scan.core.IsBusy());
        // The new schema was never made; the earlier load keeps its emptied Table1 and the
        // other two tables with their rows.
        EXPECT_EQ(SchemaCount(c.schema), c.existsBefore ? 1 : 0);
        if (c.existsBefore) {
            EXPECT_EQ(Number("SELECT count(*) FROM " + table1), 0);
            EXPECT_GT(Number(std::string("SELECT count(*) FROM \"") + c.schema + "\".\"Table2\""), 0);
        }
    }
}

// compIndexTestV2000: Table1 holds 512 rows on several data pages (as its independent grid
// in tests/data/expected lists them); the Stop comes while they stream.
TEST_F(PostgresRollback, StopWhileRowsStreamChangesNothing)
{
    CScanSessionOn<CStopInTableUi> scan(TestDataPath("compIndexTestV2000.mdb"));
    ASSERT_TRUE(scan.accepted);
    scan.ui.m_pCore = &scan.core;
    ASSERT_TRUE(StartSaveRecoveredData(scan.core, ServerRequest("stopped_in_table", false)));
    ASSERT_TRUE(scan.ui.m_bStopped);
    EXPECT_EQ(scan.ui.m_nStopRange, 513);
    EXPECT_LT(scan.ui.m_nStopPosition, 512);
    EXPECT_EQ(scan.MessageTexts().back(), u"Saving recovered data was stopped; " +
                                              Utf8ToU16(PostgresUriForDisplay(Uri())) + u" was left as it was.");
    EXPECT_EQ(SchemaCount("stopped_in_table"), 0);
}

// The viewer's save with the server gone after the first table's rows: the next table fails,
// the message says why, and nothing of the load is left once the server is back.
TEST_F(PostgresRollback, ServerGoneBetweenTablesFailsTheSave)
{
    const std::u16string shown = Utf8ToU16(PostgresUriForDisplay(Uri()));
    CScanSession scan(TestDataPath("indexTestV2000.mdb"));
    ASSERT_TRUE(scan.accepted);
    bool serverStopped = false;
    {
        const ServerRestart restart;
        scan.ui.m_onLogLine = [&](const std::u16string& line) {
            if (!serverStopped && IsTableSavedLine(line))
                serverStopped = RunServerCommand("PAGELENS_TEST_POSTGRES_STOP");
        };
        ASSERT_TRUE(StartSaveRecoveredData(scan.core, ServerRequest("server_gone", false)));
        scan.ui.m_onLogLine = nullptr;
        ASSERT_TRUE(serverStopped);
        const std::u16string message = scan.MessageTexts().back();
        EXPECT_EQ(message.rfind(u"Recovered data could not be saved: " + shown + u": ", 0), 0u) << U16ToUtf8(message);
        EXPECT_NE(message.find(u"server"), std::u16string::npos) << U16ToUtf8(message);
        EXPECT_FALSE(HasLine(scan.ui.LogLines(), u"Recovered data saved to " + shown + u"."));
        EXPECT_FALSE(scan.core.IsBusy());
    }
    EXPECT_EQ(SchemaCount("server_gone"), 0);
}

// The server stopped while a COPY streams the rows of a big table: the writer that the save
// uses fails with the server's reason and commits nothing.
TEST_F(PostgresRollback, ServerGoneDuringCopyCommitsNothing)
{
    ExportSchema schema;
    ExportTable table;
    table.name = u"big";
    table.columns = {ExportColumn{u"id", COL_LONG}, ExportColumn{u"note", COL_TEXT, 40}};
    table.indexes = {ExportIndex{u"big_pk", {0}, true, true}};
    schema.tables.push_back(table);

    bool serverStopped = false;
    bool loaded = false;
    std::string error;
    {
        const ServerRestart restart;
        CPostgresLoadWriter writer(Uri(), "copy_gone", false);
        ASSERT_TRUE(writer.Begin(schema)) << writer.Error();
        ASSERT_TRUE(writer.BeginTable(0)) << writer.Error();
        // 100 000 rows go in (well past libpq's send buffer, so the server has taken rows),
        // then the server stops; the rows after it have nowhere to go.
        std::vector<DataValue> row(2);
        row[0].kind = DataKind::Integer;
        row[1].kind = DataKind::Text;
        bool ok = true;
        for (int64_t id = 0; ok && id < 150000; ++id) {
            if (id == 100000)
                serverStopped = RunServerCommand("PAGELENS_TEST_POSTGRES_STOP");
            row[0].integer = id;
            row[1].text = u"row " + Utf8ToU16(std::to_string(id));
            ok = writer.WriteRow(row);
        }
        loaded = ok && writer.EndTable() && writer.Finish();
        error = writer.Error();
    }
    ASSERT_TRUE(serverStopped);
    EXPECT_FALSE(loaded);
    EXPECT_NE(error.find("server"), std::string::npos) << error;
    EXPECT_EQ(SchemaCount("copy_gone"), 0);
}

}  // namespace
