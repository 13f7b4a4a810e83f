#include "export/SqliteRowFeed.h"

#include <sqlite3.h>

#include <algorithm>
#include <new>

#include "export/SqlText.h"
#include "export/SqliteRowDigest.h"
#include "reader/TextUtil.h"

namespace {

constexpr const char* kModuleName = "pagelens_rows";

struct FeedTable {
    sqlite3_vtab base{};
    CSqliteRowFeed::Rows* rows = nullptr;
};

struct FeedCursor {
    sqlite3_vtab_cursor base{};
    size_t row = 0;
    // The current row's values, and where its Currency and Decimal forms begin (or null).
    const DataValue* values = nullptr;
    size_t count = 0;
    const SqliteNumber* forms = nullptr;
    const char* digest = nullptr;  // the row's digest, when it has one
};

CSqliteRowFeed::Rows& RowsOf(sqlite3_vtab_cursor* cursor)
{
    return *reinterpret_cast<FeedTable*>(cursor->pVtab)->rows;
}

// Declares the columns c0 .. cN-1, without types: the values keep the types they are given,
// and the table they are inserted into applies its own affinities, as it does to bound ones.
int Connect(sqlite3* db, void* aux, int, const char* const*, sqlite3_vtab** out, char** error)
{
    auto* rows = static_cast<CSqliteRowFeed::Rows*>(aux);
    std::string declaration = "CREATE TABLE x(";
    for (size_t c = 0; c < rows->columns; ++c)
        declaration += (c > 0 ? ", c" : "c") + std::to_string(c);
    declaration += ")";
    const int rc = sqlite3_declare_vtab(db, declaration.c_str());
    if (rc != SQLITE_OK) {
        *error = sqlite3_mprintf("%s", sqlite3_errmsg(db));
        return rc;
    }
    // Not usable from a view, a trigger or any other part of a schema.
    sqlite3_vtab_config(db, SQLITE_VTAB_DIRECTONLY);
    auto* table = new (std::nothrow) FeedTable;
    if (table == nullptr)
        return SQLITE_NOMEM;
    table->rows = rows;
    *out = &table->base;
    return SQLITE_OK;
}

int Disconnect(sqlite3_vtab* table)
{
    delete reinterpret_cast<FeedTable*>(table);
    return SQLITE_OK;
}

// One plan only: every row, in the order given.
int BestIndex(sqlite3_vtab*, sqlite3_index_info* info)
{
    info->estimatedCost = 1;
    info->estimatedRows = 1024;
    return SQLITE_OK;
}

int Open(sqlite3_vtab*, sqlite3_vtab_cursor** out)
{
    auto* cursor = new (std::nothrow) FeedCursor;
    if (cursor == nullptr)
        return SQLITE_NOMEM;
    *out = &cursor->base;
    return SQLITE_OK;
}

int Close(sqlite3_vtab_cursor* cursor)
{
    delete reinterpret_cast<FeedCursor*>(cursor);
    return SQLITE_OK;
}

// Points the cursor at row `row` (past the end: at nothing).
void MoveTo(sqlite3_vtab_cursor* cursor, size_t row)
{
    const CSqliteRowFeed::Rows& rows = RowsOf(cursor);
    auto* at = reinterpret_cast<FeedCursor*>(cursor);
    at->row = row;
    if (rows.rows == nullptr || row >= rows.rows->size()) {
        at->values = nullptr;
        at->count = 0;
        at->forms = nullptr;
        at->digest = nullptr;
        return;
    }
    const std::vector<DataValue>& values = *(*rows.rows)[row];
    // Columns beyond the row's values, or beyond the feed's, read as NULL.
    at->values = values.data();
    at->count = std::min(values.size(), rows.columns);
    at->forms = rows.forms != nullptr ? rows.forms + row * rows.columns : nullptr;
    at->digest = nullptr;
    if (rows.digests != nullptr && row < rows.digests->size() && (*rows.digests)[row] != nullptr) {
        const std::string& digest = *(*rows.digests)[row];
        SqliteDigestHead head;
        if (ReadDigestHead(digest, head) && head.columns == rows.columns)
            at->digest = digest.data();
    }
}

int Filter(sqlite3_vtab_cursor* cursor, int, const char*, int, sqlite3_value**)
{
    MoveTo(cursor, 0);
    return SQLITE_OK;
}

int Next(sqlite3_vtab_cursor* cursor)
{
    MoveTo(cursor, reinterpret_cast<FeedCursor*>(cursor)->row + 1);
    return SQLITE_OK;
}

int Eof(sqlite3_vtab_cursor* cursor)
{
    const CSqliteRowFeed::Rows& rows = RowsOf(cursor);
    return rows.rows == nullptr || reinterpret_cast<FeedCursor*>(cursor)->row >= rows.rows->size();
}

int Rowid(sqlite3_vtab_cursor* cursor, sqlite3_int64* rowid)
{
    *rowid = static_cast<sqlite3_int64>(reinterpret_cast<FeedCursor*>(cursor)->row) + 1;
    return SQLITE_OK;
}

// The value as a bound parameter would carry it: numbers as numbers, Currency and Decimal as
// the number SQLite keeps exactly (else their text), texts as UTF-8, binary values as blobs.
int Column(sqlite3_vtab_cursor* cursor, sqlite3_context* context, int column)
{
    const auto* at = reinterpret_cast<const FeedCursor*>(cursor);
    const size_t c = static_cast<size_t>(column);
    if (column < 0 || c >= at->count) {
        sqlite3_result_null(context);
        return SQLITE_OK;
    }
    if (at->digest != nullptr) {
        const SqliteDigestCell cell = ReadDigestCell(at->digest, c);
        switch (cell.tag) {
        case SqliteDigestCell::Tag::Null:
            sqlite3_result_null(context);
            return SQLITE_OK;
        case SqliteDigestCell::Tag::Integer:
            sqlite3_result_int64(context, cell.integer);
            return SQLITE_OK;
        case SqliteDigestCell::Tag::Real:
            sqlite3_result_double(context, cell.real);
            return SQLITE_OK;
        case SqliteDigestCell::Tag::Text:
            sqlite3_result_text64(context, at->digest + cell.offset, cell.size, SQLITE_STATIC, SQLITE_UTF8);
            return SQLITE_OK;
        case SqliteDigestCell::Tag::Blob:
            if (cell.size == 0)
                sqlite3_result_zeroblob(context, 0);
            else
                sqlite3_result_blob64(context, cell.blob, cell.size, SQLITE_STATIC);
            return SQLITE_OK;
        case SqliteDigestCell::Tag::FromValue:
            break;
        }
    }
    const DataValue& v = at->values[c];
    try {
        auto text = [&] {
            // The text stays in place until the next row's value of this column: SQLite has
            // stored the row by then.
            std::string& room = RowsOf(cursor).texts[c];
            const size_t most = v.text.size() * kUtf8BytesPerUnit;
            if (room.size() < most)
                room.resize(most);
            const char* end = EncodeUtf8(v.text, room.data());
            sqlite3_result_text64(context, room.data(), static_cast<sqlite3_uint64>(end - room.data()),
                                  SQLITE_STATIC, SQLITE_UTF8);
        };
        switch (v.kind) {
        case DataKind::Null:
            sqlite3_result_null(context);
            break;
        case DataKind::Integer:
        case DataKind::Boolean:
            sqlite3_result_int64(context, v.integer);
            break;
        case DataKind::Real:
            sqlite3_result_double(context, v.real);
            break;
        case DataKind::Binary:
            if (v.bytes.empty())
                sqlite3_result_zeroblob(context, 0);
            else
                sqlite3_result_blob64(context, v.bytes.data(), v.bytes.size(), SQLITE_STATIC);
            break;
        case DataKind::Decimal: {
            const SqliteNumber number = at->forms != nullptr && RowsOf(cursor).numberColumns[c]
                                            ? at->forms[c]
                                            : SqliteNumberOf(v.text);
            if (number.form == SqliteNumber::Form::Integer)
                sqlite3_result_int64(context, number.integer);
            else if (number.form == SqliteNumber::Form::Real)
                sqlite3_result_double(context, number.real);
            else
                text();
            break;
        }
        default:
            text();
            break;
        }
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(context);
    }
    return SQLITE_OK;
}

const sqlite3_module kModule = {
    /* iVersion */ 0,
    /* xCreate */ Connect,
    /* xConnect */ Connect,
    /* xBestIndex */ BestIndex,
    /* xDisconnect */ Disconnect,
    /* xDestroy */ Disconnect,
    /* xOpen */ Open,
    /* xClose */ Close,
    /* xFilter */ Filter,
    /* xNext */ Next,
    /* xEof */ Eof,
    /* xColumn */ Column,
    /* xRowid */ Rowid,
    /* xUpdate */ nullptr,
    /* xBegin */ nullptr,
    /* xSync */ nullptr,
    /* xCommit */ nullptr,
    /* xRollback */ nullptr,
    /* xFindFunction */ nullptr,
    /* xRename */ nullptr,
    /* xSavepoint */ nullptr,
    /* xRelease */ nullptr,
    /* xRollbackTo */ nullptr,
    /* xShadowName */ nullptr,
};

}  // namespace

bool CSqliteRowFeed::Create(sqlite3* db, const std::u16string& name, const ExportTable& table, std::string& error)
{
    const size_t columns = table.columns.size();
    m_rows.numberColumns.assign(std::max<size_t>(columns, 1), false);
    for (size_t c = 0; c < columns; ++c)
        m_rows.numberColumns[c] = CSqliteNumberColumns::IsNumberColumn(table.columns[c]);
    Drop();
    if (m_pDb == nullptr && sqlite3_create_module_v2(db, kModuleName, &kModule, &m_rows, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        return false;
    }
    m_pDb = db;
    m_rows.columns = std::max<size_t>(columns, 1);
    m_rows.texts.assign(m_rows.columns, {});
    m_rows.rows = nullptr;
    const std::string source = "temp." + QuoteIdentifier(name);
    const std::string sql = "CREATE VIRTUAL TABLE " + source + " USING " + kModuleName + ";";
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        error = message != nullptr ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        return false;
    }
    m_strSource = source;
    return true;
}

void CSqliteRowFeed::Drop()
{
    if (m_pDb == nullptr || m_strSource.empty())
        return;
    const std::string sql = "DROP TABLE " + m_strSource + ";";
    sqlite3_exec(m_pDb, sql.c_str(), nullptr, nullptr, nullptr);
    m_strSource.clear();
    m_rows.rows = nullptr;
}
