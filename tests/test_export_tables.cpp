// What a save makes of a table: the live rows in the table itself with its keys, the deleted
// and orphaned rows in "NAME (deleted rows)"; the names of the save (a table of the file that
// is already called "X (deleted rows)", long names); Currency and Decimal values as numbers
// in SQLite; and the objects that a choice keeps.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <charconv>
#include <filesystem>
#include <random>

#include "export/Ddl.h"
#include "export/DelimitedWriter.h"
#include "export/ExportSchema.h"
#include "export/SqlScriptWriter.h"
#include "export/SqliteNumbers.h"
#include "export/SqliteWriter.h"
#include "reader/RowLocator.h"
#include "reader/TextUtil.h"
#include "tests/support/CsvText.h"
#include "tests/support/ScanSession.h"
#include "tests/support/SqliteQuery.h"
#include "tests/support/TableImages.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestData.h"

namespace fs = std::filesystem;

namespace {

Bytes Le64(int64_t v)
{
    Bytes out(8);
    for (int i = 0; i < 8; ++i)
        out[static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i));
    return out;
}

// An orders table of a Jet 4 file without a catalog (Advanced Mode lists it as "Table 2"):
// a Long "OrderID" and a Currency "Freight". Live rows: freights 32.38,
// 1007.64, 99.23 and 100. A deleted row repeats OrderID 2 with a freight of sixteen
// significant digits, 123456789012.3456.
std::string OrdersFile()
{
    CJetImage image(4, 4);
    TableSpec table;
    ColumnSpec id;
    id.name = u"OrderID";
    id.type = COL_LONG;
    id.length = 4;
    ColumnSpec freight;
    freight.name = u"Freight";
    freight.type = COL_CURRENCY;
    freight.number = 1;
    freight.fixedOffset = 4;
    freight.length = 8;
    table.columns = {id, freight};
    image.PlaceDefinition(image.BuildDefinition(table), {2});
    auto row = [](uint32_t orderId, int64_t freightTenThousandths) {
        Bytes fixed = Le32(orderId);
        const Bytes money = Le64(freightTenThousandths);
        fixed.insert(fixed.end(), money.begin(), money.end());
        return Jet4Row(2, fixed, {}, {0, 1});
    };
    image.PlaceDataPage(3, 2,
                        {row(1, 323800), row(2, 10076400), row(3, 992300), row(4, 1000000), row(2, 1234567890123456)},
                        {0, 0, 0, 0, ROW_DELETED});
    return image.Write();
}

const ScanSessionOptions kAdvancedShowDeleted{1, 2, false, true};

struct Saved {
    std::string path;
    std::vector<std::u16string> log;
};

Saved SaveOrders(const CTempFolder& folder, const std::string& name, ExportFormat format, SqlDialect dialect,
                 bool includeDeleted, bool insertRows = false)
{
    CScanSession scan(OrdersFile(), kAdvancedShowDeleted);
    EXPECT_TRUE(scan.accepted);
    scan.ui.m_logLines.clear();
    CRecoveredDataExport save(scan.core);
    ExportRequest request;
    request.outPath = folder / name;
    request.format = format;
    request.dialect = dialect;
    request.includeDeleted = includeDeleted;
    request.insertRows = insertRows;
    EXPECT_EQ(save.SaveDatabase(request), ExportResult::Done) << save.Error();
    return {request.outPath, scan.ui.m_logLines};
}

// Runs an SQL script for SQLite into a new database file.
void RunSqliteScript(const std::string& script, const std::string& database)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, ReadFileText(script).c_str(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error != nullptr ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

bool HasLine(const std::vector<std::u16string>& log, const std::u16string& line)
{
    return std::find(log.begin(), log.end(), line) != log.end();
}

const std::u16string kLongFreightNote =
    u"Column Freight of table Table 2 (deleted rows): 1 value keeps its exact digits as text (more than 15 "
    u"significant digits).";

TEST(ExportTables, LiveRowsKeepTheirKeyDeletedRowsGoToATableOfTheirOwn)
{
    const CTempFolder folder("pagelens-export-tables");
    // The SQLite database, and the SQLite script loaded into one: the same tables, rows and
    // value types.
    const Saved file = SaveOrders(folder, "orders.sqlite", ExportFormat::Sqlite, SqlDialect::Sqlite, true);
    const Saved script = SaveOrders(folder, "orders.sql", ExportFormat::SqlScript, SqlDialect::Sqlite, true);
    RunSqliteScript(script.path, folder / "from-script.sqlite");
    for (const auto& [path, log] : {std::pair{file.path, file.log}, std::pair{folder / "from-script.sqlite", script.log}}) {
        SCOPED_TRACE(path);
        CSqliteFile db(path);
        // The table as the grid shows it without deleted records.
        EXPECT_EQ(db.Columns("Table 2"), (std::vector<std::string>{"OrderID", "Freight"}));
        EXPECT_EQ(db.Query("SELECT OrderID FROM \"Table 2\" ORDER BY OrderID"),
                  (SqlRows{{"I1"}, {"I2"}, {"I3"}, {"I4"}}));
        // The deleted row: the same columns and its status, no index.
        EXPECT_EQ(db.Columns("Table 2 (deleted rows)"),
                  (std::vector<std::string>{"OrderID", "Freight", "pagelens_status"}));
        EXPECT_EQ(db.Query("SELECT OrderID, Freight, pagelens_status FROM \"Table 2 (deleted rows)\""),
                  (SqlRows{{"I2", "T123456789012.3456", "TDeleted Record"}}));
        EXPECT_TRUE(db.Query("SELECT * FROM pragma_index_list('Table 2 (deleted rows)')").empty());
        // Freight: NUMERIC, numbers that sort and compare as numbers.
        EXPECT_EQ(db.Query("SELECT type FROM pragma_table_info('Table 2') WHERE name = 'Freight'"),
                  (SqlRows{{"TNUMERIC"}}));
        EXPECT_EQ(db.Query("SELECT max(Freight) = 1007.64 FROM \"Table 2\""), (SqlRows{{"I1"}}));
        EXPECT_EQ(db.Query("SELECT OrderID FROM \"Table 2\" WHERE Freight > 100"), (SqlRows{{"I2"}}));
        EXPECT_EQ(db.Query("SELECT typeof(Freight) FROM \"Table 2\" ORDER BY OrderID"),
                  (SqlRows{{"Treal"}, {"Treal"}, {"Treal"}, {"Tinteger"}}));
        // The value of sixteen digits keeps them as text, in a column without NUMERIC, and
        // the log says so.
        EXPECT_EQ(db.Query("SELECT type FROM pragma_table_info('Table 2 (deleted rows)') WHERE name = 'Freight'"),
                  (SqlRows{{"T"}}));
        EXPECT_TRUE(HasLine(log, kLongFreightNote));
        EXPECT_TRUE(HasLine(log, u"Table 2[4] records saved."));
        EXPECT_TRUE(HasLine(log, u"Table 2 (deleted rows)[1] records saved."));
    }
}

TEST(ExportTables, HiddenDeletedRecordsMakeNoTableOfDeletedRows)
{
    const CTempFolder folder("pagelens-export-tables");
    const Saved saved = SaveOrders(folder, "live.sqlite", ExportFormat::Sqlite, SqlDialect::Sqlite, false);
    CSqliteFile db(saved.path);
    EXPECT_EQ(db.Query("SELECT name FROM sqlite_schema WHERE type = 'table' ORDER BY name"),
              (SqlRows{{"TTable 2"}, {"Tpagelens_queries"}, {"Tpagelens_relationships"}}));
    EXPECT_EQ(db.Number("SELECT count(*) FROM \"Table 2\""), 4);
}

TEST(ExportTables, FoldersAndPostgreSqlScriptsSplitTheRowsToo)
{
    const CTempFolder folder("pagelens-export-tables");
    const Saved csv = SaveOrders(folder, "orders-csv", ExportFormat::Csv, SqlDialect::PostgreSql, true);
    EXPECT_EQ(ParseCsvText(ReadFileText(csv.path + "/Table 2.csv")),
              (SqlRows{{"OrderID", "Freight"}, {"1", "32.3800"}, {"2", "1007.6400"}, {"3", "99.2300"}, {"4", "100.0000"}}));
    EXPECT_EQ(ParseCsvText(ReadFileText(csv.path + "/Table 2 (deleted rows).csv")),
              (SqlRows{{"OrderID", "Freight", "pagelens_status"}, {"2", "123456789012.3456", "Deleted Record"}}));

    // The table of deleted rows follows the live rows: its CREATE TABLE, then its rows; the
    // numbers stay exact numeric constants. In both forms of the script: INSERT and COPY.
    const struct {
        bool inserts;
        const char* liveRow;
        const char* deletedRow;
    } forms[] = {
        {true, "INSERT INTO \"Table 2\" VALUES (4, 100.0000);",
         "INSERT INTO \"Table 2 (deleted rows)\" VALUES (2, 123456789012.3456, 'Deleted Record');"},
        {false, "\n4\t100.0000\n\\.\n",
         "COPY \"Table 2 (deleted rows)\" (\"OrderID\", \"Freight\", \"pagelens_status\") FROM stdin;\n"
         "2\t123456789012.3456\tDeleted Record\n\\.\n"},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.inserts);
        const Saved pg = SaveOrders(folder, form.inserts ? "orders-pg.sql" : "orders-copy.sql", ExportFormat::SqlScript,
                                    SqlDialect::PostgreSql, true, form.inserts);
        const std::string text = ReadFileText(pg.path);
        const size_t liveRow = text.find(form.liveRow);
        const size_t create = text.find("CREATE TABLE \"Table 2 (deleted rows)\" (\n  \"OrderID\" integer,\n"
                                        "  \"Freight\" numeric(19,4),\n  \"pagelens_status\" text\n);");
        const size_t deletedRow = text.find(form.deletedRow);
        ASSERT_NE(liveRow, std::string::npos);
        ASSERT_NE(create, std::string::npos);
        ASSERT_NE(deletedRow, std::string::npos);
        EXPECT_LT(liveRow, create);
        EXPECT_LT(create, deletedRow);
        EXPECT_FALSE(HasLine(pg.log, kLongFreightNote));
    }
}

// A deleted row that repeats the primary key of a live one leaves the key unique: it is not a
// row of the table. A live Currency value of 18 digits, after others, makes the table's column
// one without a type while the rows go in; the rows before keep their numbers. The writers
// are fed by hand, as the save feeds them.
TEST(ExportTables, ADeletedRowRepeatingTheKeyLeavesItUnique)
{
    ExportSchema schema;
    ExportTable table;
    table.name = u"T";
    table.columns = {ExportColumn{u"ID", COL_LONG}, ExportColumn{u"Amount", COL_CURRENCY}};
    table.indexes = {ExportIndex{u"T_PrimaryKey", {0}, true, true}};
    table.deletedRowsName = u"T (deleted rows)";
    schema.tables = {table};
    const char16_t* const amounts[] = {u"1.5000", u"12345678901234.5678", u"2.0000"};
    auto row = [&](int64_t id, const char16_t* status) {
        std::vector<DataValue> values(3);
        values[0].kind = DataKind::Integer;
        values[0].integer = id;
        if (status == nullptr) {
            values[1].kind = DataKind::Decimal;
            values[1].text = amounts[id - 1];
        } else {
            values[2].kind = DataKind::Text;
            values[2].text = status;
        }
        return values;
    };
    // The PostgreSQL script keeps the digits exact and says nothing.
    auto feed = [&](IExportWriter& writer, bool sqlite) {
        std::vector<std::u16string> log;
        writer.m_log = [&](const std::u16string& line) { log.push_back(line); };
        EXPECT_TRUE(writer.Begin(schema));
        EXPECT_TRUE(writer.BeginTable(0));
        for (const auto& values : {row(1, nullptr), row(2, nullptr), row(1, u"Deleted Record"), row(3, nullptr),
                                   row(1, u"Orphaned Record")})
            EXPECT_TRUE(writer.WriteRow(values)) << writer.Error();
        EXPECT_TRUE(writer.EndTable());
        EXPECT_TRUE(writer.Finish()) << writer.Error();
        const std::u16string note =
            u"Column Amount of table T: 1 value keeps its exact digits as text (more than 15 significant digits).";
        EXPECT_EQ(log, std::vector<std::u16string>(sqlite ? 1 : 0, note));
    };
    const CTempFolder folder("pagelens-export-tables");
    {
        CSqliteWriter writer(folder / "keys.sqlite");
        feed(writer, true);
    }
    for (const SqlDialect dialect : {SqlDialect::Sqlite, SqlDialect::PostgreSql}) {
        const std::string path = folder / (dialect == SqlDialect::Sqlite ? "keys-lite.sql" : "keys-pg.sql");
        FILE* out = std::fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        CSqlScriptWriter writer(out, dialect);
        writer.SetInsertRows(true);
        feed(writer, dialect == SqlDialect::Sqlite);
        std::fclose(out);
    }
    RunSqliteScript(folder / "keys-lite.sql", folder / "keys-from-script.sqlite");
    for (const char* file : {"keys.sqlite", "keys-from-script.sqlite"}) {
        SCOPED_TRACE(file);
        CSqliteFile db(folder / file);
        EXPECT_EQ(db.Query("SELECT \"unique\" FROM pragma_index_list('T')"), (SqlRows{{"I1"}}));
        EXPECT_EQ(db.Query("SELECT ID, Amount FROM T ORDER BY rowid"),
                  (SqlRows{{"I1", "R1.5"}, {"I2", "T12345678901234.5678"}, {"I3", "I2"}}));
        EXPECT_EQ(db.Query("SELECT type FROM pragma_table_info('T') WHERE name = 'Amount'"), (SqlRows{{"T"}}));
        EXPECT_EQ(db.Query("SELECT ID, pagelens_status FROM \"T (deleted rows)\" ORDER BY rowid"),
                  (SqlRows{{"I1", "TDeleted Record"}, {"I1", "TOrphaned Record"}}));
        EXPECT_TRUE(db.Query("SELECT * FROM pragma_index_list('T (deleted rows)')").empty());
        EXPECT_EQ(db.Query("SELECT type FROM pragma_table_info('T (deleted rows)') WHERE name = 'Amount'"),
                  (SqlRows{{"TNUMERIC"}}));
    }
    const std::string pg = ReadFileText(folder / "keys-pg.sql");
    EXPECT_NE(pg.find("ALTER TABLE \"T\" ADD CONSTRAINT \"T_PrimaryKey\" PRIMARY KEY (\"ID\");"), std::string::npos);
    EXPECT_NE(pg.find("INSERT INTO \"T\" VALUES (2, 12345678901234.5678);"), std::string::npos);
    EXPECT_EQ(pg.find("ON \"T (deleted rows)\""), std::string::npos);
}

TEST(ExportTables, NamesOfTheTablesOfDeletedRows)
{
    const std::u16string longName(60, u'x');
    CScanResult result;
    for (const std::u16string& name : {std::u16string(u"A"), std::u16string(u"A (deleted rows)"),
                                       std::u16string(u"pagelens_queries"), longName}) {
        ScannedTable table;
        table.listedName = name;
        table.columns = {ScannedColumn{u"pagelens_status", COL_TEXT, 10}};
        result.tables.push_back(table);
    }
    const ExportSchema schema = CollectExportSchema(result, true);
    ASSERT_EQ(schema.tables.size(), 4u);
    // Table: saved name, name of its table of deleted rows.
    const std::vector<std::pair<std::u16string, std::u16string>> expected{
        {u"A", u"A (deleted rows) (2)"},
        {u"A (deleted rows)", u"A (deleted rows) (deleted rows)"},
        {u"pagelens_queries (2)", u"pagelens_queries (2) (deleted rows)"},
        // Cut, so that it stays apart from the table's name in PostgreSQL's 63 bytes.
        {longName, std::u16string(41, u'x') + u" (deleted rows)"},
    };
    for (size_t t = 0; t < expected.size(); ++t) {
        EXPECT_EQ(U16ToUtf8(schema.tables[t].name), U16ToUtf8(expected[t].first));
        EXPECT_EQ(U16ToUtf8(schema.tables[t].deletedRowsName), U16ToUtf8(expected[t].second));
    }
    // The status column takes a name that no column of the table has.
    const ExportTable deleted = DeletedRowsTable(schema.tables[0]);
    ASSERT_EQ(deleted.columns.size(), 2u);
    EXPECT_EQ(U16ToUtf8(deleted.columns[1].name), "pagelens_status (2)");
    EXPECT_TRUE(deleted.indexes.empty());
    EXPECT_TRUE(deleted.foreignKeys.empty());
    EXPECT_TRUE(CollectExportSchema(result, false).tables[0].deletedRowsName.empty());
    // The CSV folder: the file names follow the same order.
    const CTempFolder folder("pagelens-export-tables");
    CDelimitedWriter writer(folder.Path(), false);
    ASSERT_TRUE(writer.Begin(schema));
    DataValue status;
    status.kind = DataKind::Text;
    status.text = u"Deleted Record";
    for (size_t t = 0; t < schema.tables.size(); ++t) {
        ASSERT_TRUE(writer.BeginTable(t));
        ASSERT_TRUE(writer.WriteRow({DataValue(), status}));
        ASSERT_TRUE(writer.EndTable());
    }
    ASSERT_TRUE(writer.Finish());
    for (const char* file : {"A.csv", "A (deleted rows).csv", "A (deleted rows) (2).csv",
                             "A (deleted rows) (deleted rows).csv"})
        EXPECT_TRUE(fs::exists(folder / file)) << file;
}

TEST(ExportTables, SqliteFormOfCurrencyAndDecimalValues)
{
    using Form = SqliteNumber::Form;
    const struct {
        const char16_t* text;
        Form form;
        int64_t integer;
        double real;
    } cases[] = {
        {u"1007.6400", Form::Real, 0, 1007.64},
        {u"-0.0100", Form::Real, 0, -0.01},
        {u"100.0000", Form::Integer, 100, 0},
        {u"-0.0000", Form::Integer, 0, 0},
        {u"922337203685477.5807", Form::Text, 0, 0},  // the largest Currency: 19 digits
        {u"99999999999.9999", Form::Real, 0, 99999999999.9999},  // 15 digits
        {u"999999999999.9999", Form::Text, 0, 0},              // 16 digits
        {u"12345678901234567890", Form::Text, 0, 0},           // whole, beyond 64 bits
        {u"9223372036854775807", Form::Integer, INT64_MAX, 0},  // whole, in 64 bits
        {u"100000000000000000000", Form::Real, 0, 1e20},
        {u"0.000000000000000000000000001", Form::Real, 0, 1e-27},
        {u"-9223372036854775808", Form::Integer, INT64_MIN, 0},  // whole, the lowest in 64 bits
        {u"9223372036854775808", Form::Text, 0, 0},             // whole, one beyond 64 bits
        {u"0.0000000000000000000000000000000000000000000000000000000000000000000001", Form::Real, 0, 1e-70},  // longer than 64 characters
        {u"", Form::Text, 0, 0},
        {u"-", Form::Text, 0, 0},
        {u"1.2.3", Form::Text, 0, 0},
        {u"1e5", Form::Text, 0, 0},
        {u" 1", Form::Text, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(U16ToUtf8(c.text));
        const SqliteNumber number = SqliteNumberOf(c.text);
        EXPECT_EQ(number.form, c.form);
        if (c.form == Form::Integer) {
            EXPECT_EQ(number.integer, c.integer);
        } else if (c.form == Form::Real) {
            EXPECT_EQ(number.real, c.real);
        }
    }
}

TEST(ExportTables, SqliteFormOfADecimalIsTheDoubleItsTextReadsAs)
{
    // Texts of up to 15 significant digits with up to 22 decimals, as Currency and Decimal
    // values give them: the form must be the double that a correct reading of the text gives.
    std::mt19937_64 random(25);
    for (int n = 0; n < 200000; ++n) {
        const int digits = 1 + static_cast<int>(random() % 15);
        uint64_t mantissa = random() % 1000000000000000ULL;
        for (int d = digits; d < 15; ++d)
            mantissa /= 10;
        const int scale = 1 + static_cast<int>(random() % 22);
        std::string text = std::to_string(mantissa);
        if (static_cast<int>(text.size()) <= scale)
            text.insert(0, static_cast<size_t>(scale + 1) - text.size(), '0');
        text.insert(text.size() - static_cast<size_t>(scale), ".");
        if (random() % 2)
            text.insert(0, "-");
        double expected = 0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        const SqliteNumber number = SqliteNumberOf(Latin1ToU16(text));
        if (number.form == SqliteNumber::Form::Real) {
            ASSERT_EQ(number.real, expected) << text;
        } else {
            // Only a whole value (its decimals all zero) is an integer.
            ASSERT_EQ(number.form, SqliteNumber::Form::Integer) << text;
            ASSERT_EQ(static_cast<double>(number.integer), expected) << text;
        }
    }
}

TEST(ExportTables, AChoiceKeepsItsObjectsAndLeavesOutRelationshipsOfTablesLeftOut)
{
    CScanResult result;
    for (const char16_t* name : {u"Orders", u"Customers", u"Items"}) {
        ScannedTable table;
        table.listedName = name;
        table.columns = {ScannedColumn{u"ID", COL_LONG}};
        table.indexes = {ScannedIndex{u"PrimaryKey", {u"ID"}, true, true}};
        result.tables.push_back(table);
    }
    result.relationships = {
        ScannedRelationship{u"OrdersCustomers", u"Orders", u"ID", u"Customers", u"ID"},
        ScannedRelationship{u"ItemsOrders", u"Items", u"ID", u"Orders", u"ID"},
        ScannedRelationship{u"OrdersElsewhere", u"Orders", u"ID", u"Archive", u"ID"},
    };
    result.queries = {ScannedQuery{u"Q1", u"Q1", 1}, ScannedQuery{u"Q2", u"Q2", 2}};

    ScanSelection selection;
    selection.tables = {u"Orders", u"Customers"};
    selection.queries = {u"Q2"};
    selection.relationships = {u"OrdersCustomers", u"ItemsOrders", u"OrdersElsewhere"};
    const ExportSchema schema = CollectExportSchema(result, false, selection);
    ASSERT_EQ(schema.tables.size(), 2u);
    EXPECT_EQ(U16ToUtf8(schema.tables[1].name), "Customers");
    ASSERT_EQ(schema.queries.size(), 1u);
    EXPECT_EQ(U16ToUtf8(schema.queries[0].name), "Q2");
    // ItemsOrders refers to a table of the file that is not saved; OrdersElsewhere to one
    // that the scan did not list, which leaves it as before: in the relationships' table.
    std::vector<std::string> relationships;
    for (const ExportRelationship& rel : schema.relationships)
        relationships.push_back(U16ToUtf8(rel.name));
    EXPECT_EQ(relationships, (std::vector<std::string>{"OrdersElsewhere", "OrdersCustomers"}));
    EXPECT_EQ(schema.tables[0].foreignKeys.size(), 1u);
    EXPECT_EQ(schema.notes, std::vector<std::u16string>{u"Relationship ItemsOrders is not saved: its table Items is not saved."});

    // No choice: everything, as the command line saves it.
    const ExportSchema all = CollectExportSchema(result, false);
    EXPECT_EQ(all.tables.size(), 3u);
    EXPECT_EQ(all.queries.size(), 2u);
    EXPECT_EQ(all.relationships.size(), 3u);
    EXPECT_TRUE(all.notes.empty());
}

}  // namespace
