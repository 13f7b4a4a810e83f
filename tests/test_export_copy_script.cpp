// The PostgreSQL script's COPY form: each value as a field of COPY's text format, and the order
// of a script (tables, rows in blocks, keys, indexes, foreign keys, ANALYZE, COMMIT), with
// names and values that would end a block or a statement if they were not escaped.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "export/SqlScriptWriter.h"
#include "export/SqlText.h"
#include "tests/support/TempFolder.h"
#include "tests/support/CsvText.h"

namespace {

DataValue Value(DataKind kind, std::u16string text = {}, int64_t integer = 0, double real = 0)
{
    DataValue v;
    v.kind = kind;
    v.text = std::move(text);
    v.integer = integer;
    v.real = real;
    return v;
}

TEST(CopyScript, FieldsOfTheTextFormat)
{
    DataValue binary = Value(DataKind::Binary);
    binary.bytes = {0x00, 0x5C, 0xAB};
    const std::pair<DataValue, std::string> cases[] = {
        {Value(DataKind::Null), "\\N"},
        {Value(DataKind::Integer, {}, -42), "-42"},
        {Value(DataKind::Boolean, {}, 1), "t"},
        {Value(DataKind::Boolean, {}, 0), "f"},
        {Value(DataKind::Real, {}, 0, 2.5), "2.5"},
        {Value(DataKind::Real, {}, 0, std::numeric_limits<double>::quiet_NaN()), "NaN"},
        {Value(DataKind::Real, {}, 0, -std::numeric_limits<double>::infinity()), "-Infinity"},
        {Value(DataKind::Decimal, u"-12345678901234.5678"), "-12345678901234.5678"},
        {binary, "\\\\x005cab"},
        {Value(DataKind::Text, u"plain \u00e9\u4e2d"), "plain \xc3\xa9\xe4\xb8\xad"},
        // The end mark of a block, a field separator, line ends, a backslash: all escaped.
        {Value(DataKind::Text, u"\\."), "\\\\."},
        {Value(DataKind::Text, u"a\tb\nc\rd\\e"), "a\\tb\\nc\\rd\\\\e"},
        {Value(DataKind::Text, std::u16string(u"x\0y", 3)), "xy"},
        {Value(DataKind::Text, u"\\N"), "\\\\N"},
        {Value(DataKind::DateTime, u"2024-02-29 13:05:00"), "2024-02-29 13:05:00"},
    };
    for (const auto& [value, want] : cases) {
        std::string out = "prefix|";
        AppendCopyField(out, value);
        EXPECT_EQ(out, "prefix|" + want);
    }
}

// A table named with a tab and a newline, a varchar(3) column that a later value outgrows,
// a key, a foreign key to itself, and a deleted row.
ExportSchema HostileSchema()
{
    ExportSchema schema;
    ExportTable table;
    table.name = u"T\tab\nle";
    ExportColumn id{u"I\"D", COL_LONG};
    ExportColumn text{u"Te\nxt", COL_TEXT};
    text.textLength = 3;
    ExportColumn parent{u"Parent", COL_LONG};
    table.columns = {id, text, parent};
    table.indexes = {ExportIndex{u"PK", {0}, true, true}};
    table.foreignKeys = {ExportForeignKey{u"FK", {2}, 0, {0}}};
    table.deletedRowsName = u"T\tab\nle (deleted rows)";
    schema.tables = {table};
    return schema;
}

std::string WriteHostileScript(const std::string& path, bool inserts)
{
    const ExportSchema schema = HostileSchema();
    FILE* out = std::fopen(path.c_str(), "wb");
    EXPECT_NE(out, nullptr);
    CSqlScriptWriter writer(out, SqlDialect::PostgreSql);
    writer.SetInsertRows(inserts);
    auto row = [](int64_t id, std::u16string text, const char16_t* status) {
        std::vector<DataValue> values{Value(DataKind::Integer, {}, id), Value(DataKind::Text, std::move(text)),
                                      Value(DataKind::Null), Value(status ? DataKind::Text : DataKind::Null)};
        if (status != nullptr)
            values[3].text = status;
        return values;
    };
    EXPECT_TRUE(writer.Begin(schema));
    EXPECT_TRUE(writer.BeginTable(0));
    for (const auto& values : {row(1, u"\\.", nullptr), row(2, u"a\tb", nullptr), row(9, u"\\.\n\\.", u"Deleted Record"),
                               row(3, u"longer", nullptr), row(4, u"x", nullptr)})
        EXPECT_TRUE(writer.WriteRow(values)) << writer.Error();
    EXPECT_TRUE(writer.EndTable());
    EXPECT_TRUE(writer.Finish()) << writer.Error();
    std::fclose(out);
    return ReadFileText(path);
}

TEST(CopyScript, TablesThenBlocksThenKeysThenAnalyze)
{
    const CTempFolder folder("pagelens-copy-script");
    const std::string text = WriteHostileScript(folder / "hostile.sql", false);
    const std::string table = "\"T\tab\nle\"";
    const std::string columns = "(\"I\"\"D\", \"Te\nxt\", \"Parent\")";
    // The block ends before the column is widened and a new one takes the rest.
    const std::string pieces[] = {
        "BEGIN;\n",
        "CREATE TABLE " + table + " (",
        "COPY " + table + " " + columns + " FROM stdin;\n1\t\\\\.\t\\N\n2\ta\\tb\t\\N\n\\.\n",
        "ALTER TABLE " + table + " ALTER COLUMN \"Te\nxt\" TYPE text;\n",
        "COPY " + table + " " + columns + " FROM stdin;\n3\tlonger\t\\N\n4\tx\t\\N\n\\.\n",
        "CREATE TABLE \"T\tab\nle (deleted rows)\" (",
        "COPY \"T\tab\nle (deleted rows)\" (\"I\"\"D\", \"Te\nxt\", \"Parent\", \"pagelens_status\") FROM stdin;\n"
        "9\t\\\\.\\n\\\\.\t\\N\tDeleted Record\n\\.\n",
        "ALTER TABLE " + table + " ADD CONSTRAINT \"PK\" PRIMARY KEY (\"I\"\"D\");",
        "FOREIGN KEY (\"Parent\") REFERENCES " + table + " (\"I\"\"D\") NOT VALID;",
        "ANALYZE " + table + ", \"T\tab\nle (deleted rows)\";\nCOMMIT;\n",
    };
    size_t at = 0;
    for (const std::string& piece : pieces) {
        const size_t found = text.find(piece, at);
        ASSERT_NE(found, std::string::npos) << "missing in order: " << piece << "\n--- script:\n" << text;
        at = found + piece.size();
    }
    // The deleted table's column was declared wide enough before its rows.
    EXPECT_NE(text.find("CREATE TABLE \"T\tab\nle (deleted rows)\" (\n  \"I\"\"D\" integer,\n  \"Te\nxt\" text,"),
              std::string::npos);
    // Every line that is only "\." ends a block that a COPY line opened.
    size_t opened = 0;
    size_t ended = 0;
    for (size_t p = 0; (p = text.find("FROM stdin;\n", p)) != std::string::npos; ++p)
        ++opened;
    for (size_t p = 0; (p = text.find("\n\\.\n", p)) != std::string::npos; ++p)
        ++ended;
    EXPECT_EQ(opened, 3u);
    EXPECT_EQ(ended, 3u);
}

TEST(CopyScript, InsertsKeepOneStatementPerRow)
{
    const CTempFolder folder("pagelens-copy-script");
    const std::string text = WriteHostileScript(folder / "inserts.sql", true);
    EXPECT_EQ(text.find("COPY "), std::string::npos);
    EXPECT_EQ(text.find("ANALYZE"), std::string::npos);
    EXPECT_NE(text.find("INSERT INTO \"T\tab\nle\" VALUES (1, '\\.', NULL);"), std::string::npos);
    EXPECT_NE(text.find("INSERT INTO \"T\tab\nle (deleted rows)\" VALUES (9, '\\.\n\\.', NULL, 'Deleted Record');"),
              std::string::npos);
}

}  // namespace
