// The SQLite database target, written through libsqlite3.
//
// No text from the database file is ever run as SQL of its own: names and values reach SQLite
// as quoted identifiers and bound parameters, every statement is prepared alone and must use
// up its whole text, and a saved query becomes a view only after SQLite has prepared its text
// as exactly one read-only SELECT under an authorizer that allows nothing but reading.

#include "export/SqliteWriter.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "export/Ddl.h"
#include "export/SqliteRowDigest.h"
#include "reader/TextUtil.h"
#include "export/UniqueKeys.h"

namespace {

// Whitespace and ';' only.
bool IsEmptyTail(const char* tail)
{
    for (; tail != nullptr && *tail != 0; ++tail)
        if (!std::isspace(static_cast<unsigned char>(*tail)) && *tail != ';')
            return false;
    return true;
}

// Allows what a SELECT needs to read tables; refuses everything else (ATTACH, PRAGMA,
// writes, schema changes).
int ReadOnlyAuthorizer(void*, int action, const char*, const char*, const char*, const char*)
{
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    default:
        return SQLITE_DENY;
    }
}

std::string TrimStatementEnd(std::string text)
{
    while (!text.empty() && (std::isspace(static_cast<unsigned char>(text.back())) || text.back() == ';'))
        text.pop_back();
    return text;
}

bool StartsWithSelect(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    static const char kSelect[] = "select";
    for (size_t k = 0; k < 6; ++k, ++i)
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != kSelect[k])
            return false;
    return i == text.size() || !std::isalnum(static_cast<unsigned char>(text[i]));
}

}  // namespace

CSqliteWriter::CSqliteWriter(std::string path) : m_strPath(std::move(path)) {}

CSqliteWriter::~CSqliteWriter()
{
    sqlite3_finalize(m_pFeedInsert);
    sqlite3_finalize(m_live.insert);
    sqlite3_finalize(m_deleted.insert);
    if (m_pDb != nullptr)
        sqlite3_close_v2(m_pDb);
}

bool CSqliteWriter::Execute(const std::string& sql)
{
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(m_pDb, sql.c_str(), static_cast<int>(sql.size()), &statement, &tail);
    if (rc != SQLITE_OK || statement == nullptr || !IsEmptyTail(tail)) {
        sqlite3_finalize(statement);
        return Fail(rc != SQLITE_OK ? sqlite3_errmsg(m_pDb) : "a statement was not one statement");
    }
    rc = sqlite3_step(statement);
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        return Fail(sqlite3_errmsg(m_pDb));
    return true;
}

bool CSqliteWriter::Begin(const ExportSchema& schema)
{
    m_pSchema = &schema;
    // One thread at a time uses the connection: it needs no lock of its own.
    if (sqlite3_open_v2(m_strPath.c_str(), &m_pDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        return Fail(m_pDb != nullptr ? sqlite3_errmsg(m_pDb) : "cannot open the new database");
    sqlite3_extended_result_codes(m_pDb, 1);
    sqlite3_db_config(m_pDb, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(m_pDb, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(m_pDb, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    // The file is new, no other connection sees it, and it is renamed into place only when
    // complete (and flushed then): no journal, no syncs on the way and no file locks are
    // needed. The rows go in as one transaction; the pages of the tables being filled stay
    // in a cache of some megabytes and go out to the file as it fills.
    for (const char* pragma : {"PRAGMA journal_mode = OFF;", "PRAGMA synchronous = OFF;",
                               "PRAGMA locking_mode = EXCLUSIVE;", "PRAGMA cache_size = -16384;"})
        if (!Execute(pragma))
            return false;
    if (!Execute("BEGIN;"))
        return false;
    for (const ExportTable& table : schema.tables)
        if (!Execute(BuildCreateTable(schema, table, SqlDialect::Sqlite)))
            return false;
    for (const std::string& create : BuildCatalogTables(SqlDialect::Sqlite))
        if (!Execute(create))
            return false;
    m_unique.assign(schema.tables.size(), {});
    return true;
}

bool CSqliteWriter::PrepareInsert(Target& target)
{
    sqlite3_finalize(target.insert);
    target.insert = nullptr;
    std::string sql = "INSERT INTO " + QuoteIdentifier(target.table.name) + " VALUES (";
    const size_t count = std::max<size_t>(target.table.columns.size(), 1);
    for (size_t i = 0; i < count; ++i)
        sql += i == 0 ? "?" : ", ?";
    sql += ");";
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(m_pDb, sql.c_str(), static_cast<int>(sql.size()), &target.insert, &tail) != SQLITE_OK ||
        !IsEmptyTail(tail))
        return Fail(sqlite3_errmsg(m_pDb));
    return true;
}

bool CSqliteWriter::BeginTable(size_t table)
{
    m_nTable = table;
    const ExportTable& t = m_pSchema->tables[table];
    m_pKeys = std::make_unique<CUniqueKeys>(t);
    m_live.table = t;
    m_live.numbers = std::make_unique<CSqliteNumberColumns>(t);
    // The feed's name in the temp schema: one that no table of the save has, so that no
    // statement naming a table of the save can reach it. It is made first: a change of the
    // schema makes the statements prepared before it prepare again.
    std::vector<std::u16string> names{kQueriesTableName, kRelationshipsTableName};
    for (const ExportTable& other : m_pSchema->tables) {
        names.push_back(other.name);
        names.push_back(other.deletedRowsName);
    }
    std::string error;
    if (!m_feed.Create(m_pDb, UniqueName(u"pagelens_rows", names), t, error))
        return Fail(error);
    return PrepareInsert(m_live) && PrepareFeed();
}

bool CSqliteWriter::PrepareFeed()
{
    sqlite3_finalize(m_pFeedInsert);
    m_pFeedInsert = nullptr;
    const std::string sql = "INSERT INTO main." + QuoteIdentifier(m_live.table.name) + " SELECT * FROM " +
                            m_feed.Source() + ";";
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(m_pDb, sql.c_str(), static_cast<int>(sql.size()), &m_pFeedInsert, &tail) != SQLITE_OK ||
        !IsEmptyTail(tail))
        return Fail(sqlite3_errmsg(m_pDb));
    return true;
}

bool CSqliteWriter::WriteRows(const std::vector<std::vector<DataValue>>& rows, size_t count)
{
    return WriteDigestedRows(rows, {}, count);
}

void CSqliteWriter::DigestRow(const std::vector<DataValue>& values, std::string& digest)
{
    // On the walking thread: only what stays fixed while the table's rows go in is read (the
    // schema's table, the feed's width and number columns, made in BeginTable).
    DigestSqliteRow(m_pSchema->tables[m_nTable], m_feed.NumberColumns(), values, m_feed.Columns(), digest);
}

bool CSqliteWriter::WriteDigestedRows(const std::vector<std::vector<DataValue>>& rows,
                                      const std::vector<std::string>& digests, size_t count)
{
    m_feedRows.clear();
    m_feedDigests.clear();
    const size_t columns = m_feed.Columns();
    if (m_feedForms.size() < count * columns)
        m_feedForms.resize(count * columns);
    const ExportTable& table = m_pSchema->tables[m_nTable];
    for (size_t i = 0; i < count; ++i) {
        // The block was filled on the walking thread: its rows are asked for a few rows ahead
        // (the row's array, then its values and digest), so that this pass does not wait for
        // each one.
        if (i + 16 < count)
            __builtin_prefetch(&rows[i + 16]);
        if (i + 8 < count) {
            const std::vector<DataValue>& ahead = rows[i + 8];
            const char* from = reinterpret_cast<const char*>(ahead.data());
            const char* to = reinterpret_cast<const char*>(ahead.data() + ahead.size());
            for (const char* line = from; line < to; line += 64)
                __builtin_prefetch(line);
            if (i + 8 < digests.size())
                for (size_t at = 0; at < digests[i + 8].size(); at += 64)
                    __builtin_prefetch(digests[i + 8].data() + at);
        }
        const std::vector<DataValue>& values = rows[i];
        const std::string* digest = i < digests.size() ? &digests[i] : nullptr;
        SqliteDigestHead head;
        if (digest != nullptr && (!ReadDigestHead(*digest, head) || head.columns != columns))
            digest = nullptr;  // not digested: the row's values are read
        const bool deleted = digest != nullptr ? (head.flags & kDigestDeleted) != 0 : IsDeletedRow(table, values);
        if (deleted) {
            if (!WriteRow(values))
                return false;
            continue;
        }
        m_pKeys->Add(values);
        // A digested row needs the check only when a number kept its text.
        if (digest == nullptr || (head.flags & kDigestNumberText) != 0) {
            SqliteNumber* forms = m_feedForms.data() + m_feedRows.size() * columns;
            if (m_live.numbers->Check(values, m_live.table, forms)) {
                // The rows before this one go in as the table is declared now; this row
                // becomes the first of the rows fed next.
                if (!InsertFed() || !Redeclare(m_live) || !PrepareFeed())
                    return false;
                std::copy(forms, forms + columns, m_feedForms.data());
            }
        }
        m_feedRows.push_back(&values);
        m_feedDigests.push_back(digest);
    }
    return InsertFed();
}

bool CSqliteWriter::InsertFed()
{
    if (m_feedRows.empty())
        return true;
    m_feed.Set(m_feedRows, &m_feedDigests, m_feedForms.data());
    const int rc = sqlite3_step(m_pFeedInsert);
    sqlite3_reset(m_pFeedInsert);
    m_feedRows.clear();
    m_feedDigests.clear();
    m_feed.Set(m_feedRows, nullptr, nullptr);
    return rc == SQLITE_DONE ? true : Fail(sqlite3_errmsg(m_pDb));
}

bool CSqliteWriter::WriteRow(const std::vector<DataValue>& values)
{
    if (!IsDeletedRow(m_pSchema->tables[m_nTable], values)) {
        m_pKeys->Add(values);
        return Insert(m_live, values);
    }
    if (m_deleted.insert == nullptr) {
        m_deleted.table = DeletedRowsTable(m_pSchema->tables[m_nTable]);
        m_deleted.numbers = std::make_unique<CSqliteNumberColumns>(m_deleted.table);
        if (!Execute(BuildCreateTable(*m_pSchema, m_deleted.table, SqlDialect::Sqlite)) || !PrepareInsert(m_deleted))
            return false;
        m_deletedTables.push_back(m_deleted.table.name);
    }
    return Insert(m_deleted, values);
}

bool CSqliteWriter::Insert(Target& target, const std::vector<DataValue>& values)
{
    if (target.numbers->Check(values, target.table) && !Redeclare(target))
        return false;
    sqlite3_stmt* insert = target.insert;
    sqlite3_reset(insert);
    // Every parameter is bound anew below; texts and blobs stay in place until the step
    // (SQLITE_STATIC): the UTF-8 texts in m_texts, the blobs in `values`.
    const int parameters = sqlite3_bind_parameter_count(insert);
    const size_t count = std::min(values.size(), static_cast<size_t>(parameters));
    if (m_texts.size() < count)
        m_texts.resize(count);
    for (int p = static_cast<int>(count) + 1; p <= parameters; ++p)
        sqlite3_bind_null(insert, p);
    for (size_t i = 0; i < count; ++i) {
        const DataValue& v = values[i];
        const int p = static_cast<int>(i) + 1;
        auto bindText = [&] {
            std::string& text = m_texts[i];
            text.clear();
            AppendU16AsUtf8(text, v.text);
            return sqlite3_bind_text64(insert, p, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
        };
        int rc = SQLITE_OK;
        switch (v.kind) {
        case DataKind::Null:
            rc = sqlite3_bind_null(insert, p);
            break;
        case DataKind::Integer:
        case DataKind::Boolean:
            rc = sqlite3_bind_int64(insert, p, v.integer);
            break;
        case DataKind::Real:
            rc = sqlite3_bind_double(insert, p, v.real);
            break;
        case DataKind::Binary:
            rc = v.bytes.empty() ? sqlite3_bind_zeroblob(insert, p, 0)
                                 : sqlite3_bind_blob64(insert, p, v.bytes.data(), v.bytes.size(), SQLITE_STATIC);
            break;
        case DataKind::Decimal: {
            const SqliteNumber number = SqliteNumberOf(v.text);
            if (number.form == SqliteNumber::Form::Integer)
                rc = sqlite3_bind_int64(insert, p, number.integer);
            else if (number.form == SqliteNumber::Form::Real)
                rc = sqlite3_bind_double(insert, p, number.real);
            else
                rc = bindText();
            break;
        }
        default:
            rc = bindText();
            break;
        }
        if (rc != SQLITE_OK)
            return Fail(sqlite3_errmsg(m_pDb));
    }
    if (sqlite3_step(insert) != SQLITE_DONE)
        return Fail(sqlite3_errmsg(m_pDb));
    return true;
}

bool CSqliteWriter::Redeclare(Target& target)
{
    // A value of more digits than a number keeps: the column is declared again, without
    // NUMERIC, before the value goes in (the rows already in keep their numbers).
    std::vector<std::u16string> names{kQueriesTableName, kRelationshipsTableName};
    for (const ExportTable& t : m_pSchema->tables) {
        names.push_back(t.name);
        names.push_back(t.deletedRowsName);
    }
    const std::u16string scratch = UniqueName(u"pagelens_redeclared", names);
    sqlite3_finalize(target.insert);
    target.insert = nullptr;
    for (const std::string& statement : BuildRedeclareStatements(*m_pSchema, target.table, scratch))
        if (!Execute(statement))
            return false;
    return PrepareInsert(target);
}

void CSqliteWriter::EndTarget(Target& target)
{
    if (target.numbers)
        for (const std::u16string& note : target.numbers->Notes(target.table))
            Log(note);
    target.numbers.reset();
    sqlite3_finalize(target.insert);
    target.insert = nullptr;
}

bool CSqliteWriter::EndTable()
{
    m_unique[m_nTable] = m_pKeys->Unique();
    m_pKeys.reset();
    sqlite3_finalize(m_pFeedInsert);
    m_pFeedInsert = nullptr;
    m_feed.Drop();
    EndTarget(m_live);
    EndTarget(m_deleted);
    return true;
}

bool CSqliteWriter::CreateIndexes(size_t table)
{
    const ExportTable& t = m_pSchema->tables[table];
    for (size_t i = 0; i < t.indexes.size(); ++i) {
        const ExportIndex& index = t.indexes[i];
        bool keepUnique = (index.unique || index.primary) && m_unique[table][i];
        if ((index.unique || index.primary) && !keepUnique)
            Log(u"Index " + index.name + u" of table " + t.name +
                u" is created without UNIQUE: the recovered rows repeat its key.");
        if (!Execute(BuildIndexStatement(t, index, SqlDialect::Sqlite, keepUnique))) {
            // A key that SQLite finds repeated where the rows' values did not show it.
            const int code = sqlite3_errcode(m_pDb);
            if (!keepUnique || (code & 0xFF) != SQLITE_CONSTRAINT)
                return false;
            m_strError.clear();
            Log(u"Index " + index.name + u" of table " + t.name +
                u" is created without UNIQUE: the recovered rows repeat its key.");
            if (!Execute(BuildIndexStatement(t, index, SqlDialect::Sqlite, false)))
                return false;
        }
    }
    return true;
}

bool CSqliteWriter::FillCatalogTables()
{
    auto insert = [&](const char16_t* table, const std::vector<std::u16string>& values) {
        std::string sql = "INSERT INTO " + QuoteIdentifier(table) + " VALUES (";
        for (size_t i = 0; i < values.size(); ++i)
            sql += i == 0 ? "?" : ", ?";
        sql += ");";
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_pDb, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            return Fail(sqlite3_errmsg(m_pDb));
        for (size_t i = 0; i < values.size(); ++i) {
            const std::string text = U16ToUtf8(values[i]);
            sqlite3_bind_text64(statement, static_cast<int>(i) + 1, text.data(), text.size(), SQLITE_TRANSIENT,
                                SQLITE_UTF8);
        }
        const int rc = sqlite3_step(statement);
        sqlite3_finalize(statement);
        return rc == SQLITE_DONE ? true : Fail(sqlite3_errmsg(m_pDb));
    };
    for (const ExportQuery& query : m_pSchema->queries)
        if (!insert(kQueriesTableName, {query.name, query.type, query.sql}))
            return false;
    for (const ExportRelationship& rel : m_pSchema->relationships)
        if (!insert(kRelationshipsTableName,
                    {rel.name, rel.fromTable, JoinNames(rel.fromColumns), rel.toTable, JoinNames(rel.toColumns)}))
            return false;
    return true;
}

void CSqliteWriter::CreateViews()
{
    std::vector<std::u16string> names{kQueriesTableName, kRelationshipsTableName};
    for (const ExportTable& table : m_pSchema->tables)
        names.push_back(table.name);
    names.insert(names.end(), m_deletedTables.begin(), m_deletedTables.end());
    for (const ExportQuery& query : m_pSchema->queries) {
        if (!query.select)
            continue;
        const std::string text = U16ToUtf8(query.sql);
        // The text alone: one statement, nothing after it, read-only, a SELECT, and allowed by
        // an authorizer that permits reading only. Preparing runs nothing.
        sqlite3_set_authorizer(m_pDb, ReadOnlyAuthorizer, nullptr);
        sqlite3_stmt* statement = nullptr;
        const char* tail = nullptr;
        const int rc = sqlite3_prepare_v2(m_pDb, text.c_str(), static_cast<int>(text.size()), &statement, &tail);
        const bool plainSelect = rc == SQLITE_OK && statement != nullptr && IsEmptyTail(tail) &&
                                 sqlite3_stmt_readonly(statement) != 0 && sqlite3_stmt_isexplain(statement) == 0 &&
                                 sqlite3_column_count(statement) > 0 && StartsWithSelect(text);
        sqlite3_finalize(statement);
        sqlite3_set_authorizer(m_pDb, nullptr, nullptr);
        const size_t before = names.size();
        const std::u16string viewName = UniqueName(query.name, names);
        if (!plainSelect || viewName != query.name) {
            if (names.size() > before)
                names.pop_back();
            Log(u"Query " + query.name + u" is kept in " + kQueriesTableName +
                (plainSelect ? u" only: a table has its name." : u" only: SQLite does not take its text as a view."));
            continue;
        }
        // The accepted text, without its final ';', after a fixed prefix: still one statement.
        if (!Execute("CREATE VIEW " + QuoteIdentifier(query.name) + " AS " + TrimStatementEnd(text) + ";")) {
            m_strError.clear();
            Log(u"Query " + query.name + u" is kept in " + kQueriesTableName +
                u" only: SQLite does not take its text as a view.");
        }
    }
}

bool CSqliteWriter::Close()
{
    if (sqlite3_close(m_pDb) != SQLITE_OK)
        return Fail(sqlite3_errmsg(m_pDb));
    m_pDb = nullptr;
    // synchronous is off: the file reaches the disk here, before it is renamed into place.
    const int fd = ::open(m_strPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Fail("cannot reopen the new database to flush it");
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced ? true : Fail("the new database could not be flushed to the disk");
}

bool CSqliteWriter::Finish()
{
    for (size_t t = 0; t < m_pSchema->tables.size(); ++t) {
        if (m_unique[t].size() != m_pSchema->tables[t].indexes.size())
            m_unique[t].assign(m_pSchema->tables[t].indexes.size(), true);
        if (!CreateIndexes(t))
            return false;
    }
    if (!FillCatalogTables())
        return false;
    CreateViews();
    if (!Execute("COMMIT;"))
        return false;
    return Close();
}
