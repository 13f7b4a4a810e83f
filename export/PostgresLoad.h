#pragma once
// The save straight into a PostgreSQL server through libpq: the statements of the PostgreSQL
// script run on one connection, the rows go in COPY ... FROM STDIN (text format) through the
// copy protocol, all in one transaction. Nothing is committed unless the whole save is: a
// failure, a stop or a lost connection leaves the database as it was (the server rolls back
// the open transaction when the connection ends).
//
// The connection is any libpq connection string or URI; what it leaves out comes from libpq's
// environment variables and ~/.pgpass. A password is handed to libpq only, never logged.

#include <string>
#include <vector>

#include "export/SqlScriptWriter.h"

struct pg_conn;

// Whether OUT names a PostgreSQL server: a postgresql:// or postgres:// URI.
bool IsPostgresUri(const std::string& out);

// The URI with a password it holds replaced by "***", to be shown or logged.
std::string PostgresUriForDisplay(const std::string& uri);

class CPostgresLoadWriter : public CSqlScriptWriter {
public:
    static constexpr size_t kCopyChunkBytes = size_t{64} << 10;

    // `schema` empty: the connection's default (first on its search path); else a new schema of
    // that name is made and filled. `force`: tables (and a schema) that exist already are
    // replaced inside the same transaction; else they stop the load. `password`, when not
    // empty, is passed to libpq with the connection and forgotten.
    CPostgresLoadWriter(std::string uri, std::string schema, bool force, std::string password = {});
    ~CPostgresLoadWriter() override;

    // Connects and checks the names; then the tables are made.
    bool Begin(const ExportSchema& schema) override;
    // The rest of the statements, then COMMIT.
    bool Finish() override;

    // Connects and disconnects: empty when the server takes the connection, else why not.
    static std::string TestConnection(const std::string& uri, const std::string& password);

protected:
    bool Put(const std::string& text) override;
    bool PutCopyBegin(const std::string& copy) override;
    bool PutCopyData(std::string_view rows) override;
    bool PutCopyEnd() override;

private:
    bool Connect();
    // The names of the save that exist already in the target schema.
    bool ExistingTables(const std::vector<std::string>& names, std::vector<std::string>& existing);
    bool ServerFailure(const std::string& what);

    std::string m_strUri;
    std::string m_strSchema;
    bool m_bForce;
    std::string m_strPassword;
    pg_conn* m_pConn = nullptr;
    // Sends the rows gathered in m_strCopyChunk.
    bool SendCopyChunk();

    std::string m_strPending;  // statements held until the next COPY or the end
    // Lines of rows gathered until they fill a message of kCopyChunkBytes: one message per
    // row would cost the client and the server a message's handling for every row.
    std::string m_strCopyChunk;
};
