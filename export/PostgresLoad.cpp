/*
 * Sends a save straight into a PostgreSQL server by taking the text that the script writer
 * produces and running it on one libpq connection. Begin connects, settles the target schema and
 * finds which tables exist already, and hands the CREATE SCHEMA, search_path and DROP statements
 * to the base writer as its preamble. Statements gathered by Put go to the server as one batch
 * whenever a COPY starts, and once more at Finish. The rows of each COPY are sent in chunks of
 * about kCopyChunkBytes. The password lives only until the connection opens.
 */
#include "export/PostgresLoad.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstring>

#include "export/Ddl.h"
#include "export/SqlText.h"
#include "reader/TextUtil.h"

namespace {

bool StartsWith(const std::string& text, const char* start)
{
    return text.compare(0, std::strlen(start), start) == 0;
}

// libpq's message without its line end.
std::string Message(const char* text)
{
    std::string out = text != nullptr ? text : "";
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

// A connection: the URI expanded by libpq, with the password (when given) beside it.
pg_conn* Open(const std::string& uri, const std::string& password)
{
    // With expand_dbname set to 1, libpq reads the dbname value as a whole connection string or
    // URI. Without a password the key list ends at its second entry, so only dbname is passed.
    const char* keys[] = {"dbname", password.empty() ? nullptr : "password", nullptr};
    const char* values[] = {uri.c_str(), password.empty() ? nullptr : password.c_str(), nullptr};
    return PQconnectdbParams(keys, values, 1);
}

// Overwrites a secret before its memory goes back.
void Forget(std::string& secret)
{
    // Writing through a volatile pointer keeps the compiler from dropping the zeroing as stores to
    // memory that is about to be released.
    volatile char* p = secret.data();
    for (size_t i = 0; i < secret.size(); ++i)
        p[i] = 0;
    secret.clear();
}

}  // namespace

bool IsPostgresUri(const std::string& out)
{
    return StartsWith(out, "postgresql://") || StartsWith(out, "postgres://");
}

std::string PostgresUriForDisplay(const std::string& uri)
{
    std::string out = uri;
    const size_t scheme = out.find("://");
    if (scheme != std::string::npos) {
        // user:password@ ahead of the first '/', '?' after the scheme.
        const size_t start = scheme + 3;
        const size_t end = std::min(out.find_first_of("/?", start), out.size());
        const size_t at = out.rfind('@', end == 0 ? 0 : end - 1);
        if (at != std::string::npos && at >= start) {
            const size_t colon = out.find(':', start);
            if (colon != std::string::npos && colon < at)
                out.replace(colon + 1, at - colon - 1, "***");
        }
    }
    // password=... among the parameters.
    for (size_t p = out.find("password="); p != std::string::npos; p = out.find("password=", p + 1)) {
        // Only a name that starts the query or follows '&' is masked, so "sslpassword=x" is left
        // alone. The masked value runs to the next '&' or to the end.
        if (p > 0 && out[p - 1] != '?' && out[p - 1] != '&')
            continue;
        const size_t value = p + std::strlen("password=");
        const size_t end = std::min(out.find('&', value), out.size());
        out.replace(value, end - value, "***");
    }
    return out;
}

CPostgresLoadWriter::CPostgresLoadWriter(std::string uri, std::string schema, bool force, std::string password)
    : CSqlScriptWriter(nullptr, SqlDialect::PostgreSql),
      m_strUri(std::move(uri)),
      m_strSchema(std::move(schema)),
      m_bForce(force),
      m_strPassword(std::move(password))
{
}

CPostgresLoadWriter::~CPostgresLoadWriter()
{
    Forget(m_strPassword);
    // Ending the connection with the transaction open rolls it back.
    if (m_pConn != nullptr)
        PQfinish(m_pConn);
}

std::string CPostgresLoadWriter::TestConnection(const std::string& uri, const std::string& password)
{
    pg_conn* conn = Open(uri, password);
    std::string error;
    if (conn == nullptr)
        error = "out of memory";
    else if (PQstatus(conn) != CONNECTION_OK)
        error = Message(PQerrorMessage(conn));
    PQfinish(conn);
    return error;
}

bool CPostgresLoadWriter::ServerFailure(const std::string& what)
{
    return Fail(what + ": " + Message(PQerrorMessage(m_pConn)));
}

bool CPostgresLoadWriter::Connect()
{
    // The password is overwritten as soon as libpq has it, whether or not the connection succeeds.
    m_pConn = Open(m_strUri, m_strPassword);
    Forget(m_strPassword);
    if (m_pConn == nullptr)
        return Fail("cannot connect to the server: out of memory");
    if (PQstatus(m_pConn) != CONNECTION_OK)
        return ServerFailure("cannot connect to the server");
    return true;
}

bool CPostgresLoadWriter::ExistingTables(const std::vector<std::string>& names, std::vector<std::string>& existing)
{
    const char* sql =
        "SELECT 1 FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
        "WHERE n.nspname = $1 AND c.relname = $2";
    // There is one parameterized query per name, so no name is ever quoted into the SQL. pg_class
    // holds every kind of relation, so a view or index of the same name also counts as existing.
    // When a query fails, the names found before it stay in existing.
    for (const std::string& name : names) {
        const char* params[] = {m_strSchema.c_str(), name.c_str()};
        PGresult* result = PQexecParams(m_pConn, sql, 2, nullptr, params, nullptr, nullptr, 0);
        const bool ok = PQresultStatus(result) == PGRES_TUPLES_OK;
        if (ok && PQntuples(result) > 0)
            existing.push_back(name);
        PQclear(result);
        if (!ok)
            return ServerFailure("the tables of the database could not be listed");
    }
    return true;
}

bool CPostgresLoadWriter::Begin(const ExportSchema& schema)
{
    if (!Connect())
        return false;
    std::string preamble;
    // With no schema given, the connection's current_schema() is used and no search_path is set.
    // That value is null when no schema on the search path exists, which stops the load.
    if (m_strSchema.empty()) {
        PGresult* result = PQexec(m_pConn, "SELECT current_schema()");
        const bool ok = PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1 && !PQgetisnull(result, 0, 0);
        if (ok)
            m_strSchema = PQgetvalue(result, 0, 0);
        PQclear(result);
        if (!ok)
            return Fail("the connection has no schema to load into (--schema NAME makes one)");
    } else {
        const char* params[] = {m_strSchema.c_str()};
        PGresult* result =
            PQexecParams(m_pConn, "SELECT 1 FROM pg_catalog.pg_namespace WHERE nspname = $1", 1, nullptr, params,
                         nullptr, nullptr, 0);
        const bool ok = PQresultStatus(result) == PGRES_TUPLES_OK;
        const bool exists = ok && PQntuples(result) > 0;
        PQclear(result);
        if (!ok)
            return ServerFailure("the schemas of the database could not be listed");
        // An existing schema needs force. CREATE SCHEMA is written only for a missing one, and SET
        // LOCAL limits the search_path change to this transaction.
        if (exists && !m_bForce)
            return Fail("schema " + m_strSchema + " exists already (--force loads into it, replacing its tables of the same names)");
        const std::u16string schemaName = Utf8ToU16(m_strSchema);
        if (!exists)
            preamble += "CREATE SCHEMA " + QuoteIdentifier(schemaName) + ";\n";
        preamble += "SET LOCAL search_path TO " + QuoteIdentifier(schemaName) + ";\n";
    }
    // Every table that the save may make: those of the file, their tables of deleted rows, and
    // the tables of queries and relationships.
    std::vector<std::u16string> names;
    for (const ExportTable& table : schema.tables) {
        names.push_back(table.name);
        if (!table.deletedRowsName.empty())
            names.push_back(table.deletedRowsName);
    }
    names.push_back(kQueriesTableName);
    names.push_back(kRelationshipsTableName);
    std::vector<std::string> utf8;
    for (const std::u16string& name : names)
        utf8.push_back(U16ToUtf8(name));
    std::vector<std::string> existing;
    if (!ExistingTables(utf8, existing))
        return false;
    // Without force, the first existing name stops the load before any statement is sent. With
    // force, each one is dropped with CASCADE, which also drops the objects that depend on it.
    if (!existing.empty() && !m_bForce)
        return Fail("table " + existing.front() + " exists already in schema " + m_strSchema +
                    " (--force replaces it)");
    for (const std::string& name : existing)
        preamble += "DROP TABLE " + QuoteIdentifier(Utf8ToU16(m_strSchema)) + "." +
                    QuoteIdentifier(Utf8ToU16(name)) + " CASCADE;\n";
    // The preamble is set before the base writer's Begin, so that it is in place when the script
    // starts.
    SetPreamble(preamble);
    return CSqlScriptWriter::Begin(schema);
}

bool CPostgresLoadWriter::Put(const std::string& text)
{
    // Statements are only gathered here; nothing reaches the server until the next COPY or Finish
    // sends the batch.
    m_strPending += text;
    return true;
}

bool CPostgresLoadWriter::PutCopyBegin(const std::string& copy)
{
    // The statements held so far, then the COPY, which leaves the connection taking rows.
    PGresult* result = PQexec(m_pConn, (m_strPending + copy).c_str());
    m_strPending.clear();
    const bool ok = PQresultStatus(result) == PGRES_COPY_IN;
    PQclear(result);
    return ok ? true : ServerFailure("the server did not take the rows");
}

bool CPostgresLoadWriter::SendCopyChunk()
{
    if (m_strCopyChunk.empty())
        return true;
    const bool sent = PQputCopyData(m_pConn, m_strCopyChunk.data(), static_cast<int>(m_strCopyChunk.size())) == 1;
    m_strCopyChunk.clear();
    return sent ? true : ServerFailure("the rows could not be sent");
}

bool CPostgresLoadWriter::PutCopyData(std::string_view rows)
{
    // Messages need not end where lines end; a line longer than a message (a long memo or
    // object) makes one message of about its own size.
    m_strCopyChunk.append(rows);
    // With the limit of 65536 bytes, rows of 40 KiB and then 30 KiB are held after the first
    // append and sent together, as 70 KiB, after the second.
    return m_strCopyChunk.size() < kCopyChunkBytes || SendCopyChunk();
}

bool CPostgresLoadWriter::PutCopyEnd()
{
    if (!SendCopyChunk())
        return false;
    if (PQputCopyEnd(m_pConn, nullptr) != 1)
        return ServerFailure("the rows could not be sent");
    bool ok = true;
    std::string error;
    // Every result is read until PQgetResult returns null, which the connection needs before it
    // takes another command. The last error message found is the one kept.
    while (PGresult* result = PQgetResult(m_pConn)) {
        if (PQresultStatus(result) != PGRES_COMMAND_OK) {
            ok = false;
            error = Message(PQresultErrorMessage(result));
        }
        PQclear(result);
    }
    return ok ? true : Fail("the server did not take the rows: " + error);
}

bool CPostgresLoadWriter::Finish()
{
    if (!CSqlScriptWriter::Finish())
        return false;
    // The rest: keys, indexes, foreign keys, the tables of queries and relationships, ANALYZE
    // and COMMIT. A failure in any of them leaves the transaction uncommitted.
    PGresult* result = PQexec(m_pConn, m_strPending.c_str());
    m_strPending.clear();
    const ExecStatusType status = PQresultStatus(result);
    const std::string error = Message(PQresultErrorMessage(result));
    PQclear(result);
    // COMMIT leaves the connection idle. Any status other than PGRES_COMMAND_OK, or a transaction
    // still open or failed, means nothing was committed.
    if (status != PGRES_COMMAND_OK || PQtransactionStatus(m_pConn) != PQTRANS_IDLE)
        return Fail("the load could not be committed: " + error);
    return true;
}
