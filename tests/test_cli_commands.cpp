// pagelens-cli tables, records and sql: names one per line, the record formats and their
// options, typed and de-duplicated JSON, and table names found regardless of case.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tests/support/CsvText.h"
#include "tests/support/CliRun.h"
#include "cli/GridPrinter.h"
#include "tests/support/TableImages.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestData.h"

namespace {

// Splits text at '\n' with getline, so a trailing newline adds no empty last line and a last line
// without one still counts; "a\nb\n" gives {"a", "b"}, and empty text gives no lines.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The lines of `tree` output under one top-level item, without their indent (direct children only).
std::vector<std::string> TreeSection(const std::string& tree, const std::string& root)
{
    std::vector<std::string> section;
    bool inside = false;
    // An empty line or one that does not begin with a space is a top-level item; it opens the
    // section only when it equals `root` exactly, and any other top-level line closes it.
    for (const std::string& line : Lines(tree)) {
        if (line.empty() || line[0] != ' ') {
            inside = line == root;
            continue;
        }
        // Direct children are indented by exactly two spaces, so a third character that is a space
        // marks a deeper line, which is skipped; for "Tables\n  T1\n    Id\nQUERIES\n  Q" and root
        // "Tables" the result is {"T1"}.
        if (inside && line.size() > 2 && line[2] != ' ')
            section.push_back(line.substr(2));
    }
    return section;
}


// Each line of expected/index.tsv holds a file path, a tab, a table name and possibly more
// tab-separated fields; the names of lines whose first field equals `file` are returned, and an
// index that cannot be opened gives none.
std::vector<std::string> ExpectedTables(const std::string& file)
{
    std::vector<std::string> tables;
    std::ifstream index(TestDataPath("expected/index.tsv"));
    for (std::string line; std::getline(index, line);) {
        const size_t tab = line.find('\t');
        if (tab != std::string::npos && line.substr(0, tab) == file)
            tables.push_back(line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1));
    }
    return tables;
}

// Runs python3 on a JSON file with a short program that reads it as `d`; its output.
CliRun Python(const std::string& jsonPath, const std::string& program)
{
    const std::string script = WriteTempFile(
        std::vector<unsigned char>(program.begin(), program.end()), ".py");
    // Standard error is merged into the output, so a Python traceback shows in `out` and in the
    // failing expectation's message.
    return RunShellCommand("python3 '" + script + "' < '" + jsonPath + "' 2>&1");
}

// `tables` must print the same names, in the same order, as the direct children of the "Tables"
// item in `tree`; only the comparison with the expected index sorts both sides, since the index
// may list them in another order.
TEST(CliTables, NamesOneALineAsTheTreeListsThem)
{
    const std::string file = Quoted(TestDataPath("queryTestV2000.mdb"));
    const CliRun tree = RunCli("tree " + file);
    ASSERT_EQ(tree.exitCode, 0) << tree.err;

    const CliRun tables = RunCli("tables " + file);
    EXPECT_EQ(tables.exitCode, 0) << tables.err;
    EXPECT_TRUE(tables.err.empty()) << tables.err;
    EXPECT_EQ(Lines(tables.out), TreeSection(tree.out, "Tables"));
    std::vector<std::string> names = Lines(tables.out);
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = ExpectedTables("jackcess-V2000/queryTestV2000.mdb");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);

    const CliRun queries = RunCli("tables " + file + " --queries");
    EXPECT_EQ(queries.exitCode, 0);
    EXPECT_EQ(Lines(queries.out), TreeSection(tree.out, "QUERIES"));
    // The query count is only a lower bound, so extra query-like items would not fail this check.
    EXPECT_GE(Lines(queries.out).size(), 9u) << "the file holds nine saved queries";

    const std::string related = Quoted(TestDataPath("indexTestV2000.mdb"));
    // The `--` ends the options, so the file may follow `--relationships` after it.
    const CliRun relationships = RunCli("tables --relationships -- " + related);
    EXPECT_EQ(relationships.exitCode, 0) << relationships.err;
    const auto relationshipLines = Lines(relationships.out);
    EXPECT_EQ(relationshipLines, TreeSection(RunCli("tree " + related).out, "RELATIONSHIPS"));
    ASSERT_FALSE(relationshipLines.empty());
    // rfind with a start position of 0 can only match at the very beginning, so this is a
    // starts-with test.
    EXPECT_EQ(relationshipLines[0].rfind("RELATION : ", 0), 0u);

    // `--queries` and `--relationships` are mutually exclusive: together they are a usage error
    // with exit code 2.
    EXPECT_EQ(RunCli("tables " + file + " --queries --relationships").exitCode, 2);
}

TEST(CliTables, OneLineExportOfEveryTable)
{
    // The README's loop: every table of a file into its own CSV file.
    const std::string file = TestDataPath("indexTestV2000.mdb");
    const CTempFolder outputs("pagelens-cli");
    const std::string& folder = outputs.Path();
    const std::string cli = std::string("'") + PAGELENS_CLI + "'";
    // `IFS= read -r` keeps leading spaces and backslashes in each name, and the quoted "$t" keeps
    // names with spaces as one file name; the final `ls` prints what the loop wrote.
    const std::string loop = "cd '" + folder + "' && " + cli + " tables '" + file +
                             "' | while IFS= read -r t; do " + cli + " records '" + file +
                             "' \"$t\" --hide-deleted > \"$t.csv\" 2>/dev/null; done; ls";
    FILE* pipe = popen(loop.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string listing;
    char chunk[512];
    size_t n;
    // Reads the pipeline's standard output to its end; only `ls` writes there, because each
    // `records` run is redirected into its CSV file and its errors are discarded.
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0)
        listing.append(chunk, n);
    pclose(pipe);

    std::vector<std::string> tables = Lines(RunCli("tables " + Quoted(file)).out);
    ASSERT_FALSE(tables.empty());
    for (std::string& t : tables)
        t += ".csv";
    std::sort(tables.begin(), tables.end());
    // The folder starts empty, so its listing must be exactly one CSV file per table name.
    EXPECT_EQ(Lines(listing), tables);
    const auto written = ReadWholeFile(folder + "/Table1.csv");
    const auto expected = ReadWholeFile(TestDataPath("expected/jackcess-V2000/indexTestV2000/Table1.csv"));
    // One written file is compared byte for byte with the stored expected export.
    EXPECT_EQ(written, expected);
}

TEST(CliRecords, HeaderAndDelimiterOptions)
{
    const std::string file = Quoted(TestDataPath("indexTestV2000.mdb"));
    const CliRun plain = RunCli("records " + file + " Table1 --hide-deleted");
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    const auto grid = ParseCsvText(plain.out, ',');
    ASSERT_GE(grid.size(), 2u);

    const CliRun noHeader = RunCli("records " + file + " Table1 --hide-deleted --no-header");
    EXPECT_EQ(noHeader.exitCode, 0);
    // Dropping the header must leave the data rows unchanged, so the rest of the plain grid is the
    // expectation.
    EXPECT_EQ(ParseCsvText(noHeader.out, ','), std::vector<std::vector<std::string>>(grid.begin() + 1, grid.end()));

    for (const char* delimiter : {"';'", "'|'", "'\\t'"}) {
        // Each entry is the shell-quoted option text: for "';'" the delimiter is ';', while
        // "'\\t'" passes a backslash and a 't' to the command line, which must read them as a tab.
        const char d = delimiter[1] == '\\' ? '\t' : delimiter[1];
        const CliRun other = RunCli("records " + file + " Table1 --hide-deleted --delimiter=" + delimiter);
        EXPECT_EQ(other.exitCode, 0) << delimiter << other.err;
        EXPECT_EQ(ParseCsvText(other.out, d), grid) << delimiter;
    }
    const CliRun tsv = RunCli("records " + file + " Table1 --hide-deleted --format TSV --no-header");
    EXPECT_EQ(tsv.exitCode, 0);
    // One output line per data row; this count holds only while no TSV field spans lines.
    EXPECT_EQ(Lines(tsv.out).size(), grid.size() - 1);

    // Options that do not fit the format are refused, not ignored.
    for (const std::string& arguments : {std::string(" --format json --no-header"), std::string(" --format tsv --delimiter ';'"),
                                         std::string(" --delimiter ';;'"), std::string(" --delimiter '\"'")}) {
        // Each refusal must exit with 2, write exactly two lines to standard error and write
        // nothing to standard output.
        const CliRun refused = RunCli("records " + file + " Table1" + arguments);
        EXPECT_EQ(refused.exitCode, 2) << arguments;
        EXPECT_EQ(Lines(refused.err).size(), 2u) << refused.err;
        EXPECT_TRUE(refused.out.empty());
    }
}

TEST(CliRecords, JsonKeysAreUniqueAndTheJsonParses)
{
    // A damaged definition with two columns named "Status" (Long values 7 and 8 in its one row);
    // with the deleted rows listed, the mark column is named "Status" as well.
    CJetImage image(4, 4);
    TableSpec table;
    ColumnSpec first;
    first.name = u"Status";
    ColumnSpec second = first;
    // Both columns keep the name "Status"; the second is column number 1 and reads its Long from
    // fixed offset 4.
    second.number = 1;
    second.fixedOffset = 4;
    table.columns = {first, second};
    image.PlaceDefinition(image.BuildDefinition(table), {2});
    // Two little-endian Longs: 7 for the first column at offset 0 and 8 for the second at offset
    // 4.
    Bytes fixed = {7, 0, 0, 0, 8, 0, 0, 0};
    image.PlaceDataPage(3, 2, {Jet4Row(2, fixed, {}, {0, 1})});
    const std::string file = Quoted(image.Write());
    const std::string options = " --mode advanced --file-version 2000 --format json";
    const CliRun run = RunCli("records " + file + " 'Table 2'" + options);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Without `--hide-deleted` a third, empty column for the deletion mark is also named "Status",
    // so its JSON key becomes "Status (3)".
    EXPECT_EQ(run.out, "[\n  {\"Status\": \"7\", \"Status (2)\": \"8\", \"Status (3)\": \"\"}\n]\n");

    // An empty temporary file whose path is used as the shell redirection target.
    const std::string json = WriteTempFile({}, ".json");
    ASSERT_EQ(RunCli("records " + file + " 'Table 2'" + options + " > '" + json + "'").exitCode, 0);
    const CliRun keys = Python(json, "import json, sys\n"
                                     "d = json.load(sys.stdin)\n"
                                     "print(sorted(d[0].keys()))\n");
    // Python's json.load keeps only the last of any repeated key, so three sorted keys show that
    // the document has three distinct keys.
    EXPECT_EQ(keys.out, "['Status', 'Status (2)', 'Status (3)']\n");

    // A table of no rows is an empty array.
    const std::string empty = WriteTempFile({}, ".json");
    ASSERT_EQ(RunCli("records " + Quoted(TestDataPath("queryTestV2000.mdb")) + " Table1 --format json > '" + empty + "'")
                  .exitCode,
              0);
    // A table without rows must still be valid JSON, which loads as an empty list.
    EXPECT_EQ(Python(empty, "import json, sys\nprint(json.load(sys.stdin))\n").out, "[]\n");
}

TEST(CliRecords, UniqueHeadingsRule)
{
    const struct {
        std::vector<std::u16string> headings;
        std::vector<std::u16string> expected;
    } cases[] = {
        {{u"A", u"B"}, {u"A", u"B"}},
        {{u"Status", u"Name", u"Status"}, {u"Status", u"Name", u"Status (2)"}},
        {{u"A", u"A", u"A"}, {u"A", u"A (2)", u"A (3)"}},
        // A later column already named "A (2)" keeps its name; the repeat gets the next number.
        {{u"A", u"A", u"A (2)"}, {u"A", u"A (3)", u"A (2)"}},
        {{u"", u""}, {u"", u" (2)"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UniqueHeadings(c.headings), c.expected);
}

TEST(CliRecords, TableTextWriterWritesWhatRecordsWrites)
{
    // The viewer's "Save Table As..." writes through CTableTextWriter: the same bytes as the
    // command line's printer for the same lines, in each format.
    const std::vector<std::u16string> headings = {u"Name", u"Note", u"Name", u"Status"};
    CRecordLines lines;
    // The cells hold a quote, a tab, a newline, a backslash, non-ASCII letters and empty text, so
    // every format's escaping is compared.
    for (const std::vector<std::u16string>& cells :
         {std::vector<std::u16string>{u"a", u"say \"hi\"", u"tab\there", u""},
          std::vector<std::u16string>{u"\u00e9t\u00e9", u"two\nlines\\", u"", u"Deleted Record"}}) {
        lines.BeginLine();
        for (const std::u16string& cell : cells)
            lines.AppendCell(cell);
    }
    for (const CliOptions::Format format : {CliOptions::Format::Csv, CliOptions::Format::Tsv, CliOptions::Format::Json}) {
        for (const bool empty : {false, true}) {
            CliOptions options;
            options.format = format;
            FILE* out = std::tmpfile();
            ASSERT_NE(out, nullptr);
            {
                CGridPrinter printer(out, options);
                printer.Begin(headings, 3);
                if (!empty)
                    printer.Put(lines);
                printer.End();
            }
            std::string printed(static_cast<size_t>(std::ftell(out)), '\0');
            std::rewind(out);
            ASSERT_EQ(std::fread(printed.data(), 1, printed.size(), out), printed.size());
            std::fclose(out);

            std::string written;
            CTableTextWriter writer(format == CliOptions::Format::Csv   ? TableTextFormat::Csv
                                    : format == CliOptions::Format::Tsv ? TableTextFormat::Tsv
                                                                        : TableTextFormat::Json,
                                    written);
            writer.Begin(headings);
            // In the `empty` case no line is written, so only the header and framing, such as an
            // empty JSON array, are compared.
            for (size_t l = 0; l < (empty ? 0 : lines.LineCount()); ++l)
                writer.Line([&](size_t column) { return lines.Cell(l, static_cast<int>(column)); });
            writer.End();
            EXPECT_EQ(written, printed) << static_cast<int>(format) << " empty " << empty;
        }
    }
}

TEST(CliRecords, DataValuesAreTypedInJson)
{
    // testV2007 Table1 (expected/jackcess-V2007/testV2007/Table1.csv shows the same rows as
    // display texts): A, B text; C Byte; D Integer; E Long; F Double; G Date/Time; H Currency;
    // I Yes/No.
    const std::string file = Quoted(TestDataPath("testV2007.accdb"));
    const std::string json = WriteTempFile({}, ".json");
    // The option value is given in capitals here and in lower case below, so both spellings must
    // be accepted.
    const CliRun run = RunCli("records " + file + " Table1 --values=DATA --format json --hide-deleted > '" + json + "'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Python(json, "import json, sys\n").exitCode, 0);
    const CliRun rows = Python(json, "import json, sys\n"
                                     "for row in json.load(sys.stdin):\n"
                                     "    print(repr(sorted(row.items())))\n");
    // In JSON, integers and the Double are numbers, Currency is a float (0.0, 3.5), Yes/No is a
    // boolean, and Date/Time stays a "YYYY-MM-DD hh:mm:ss" string.
    EXPECT_EQ(rows.out,
              "[('A', 'a'), ('B', 'b'), ('C', 0), ('D', 0), ('E', 0), ('F', 0), ('G', '1981-12-12 00:00:00'), "
              "('H', 0.0), ('I', False)]\n"
              "[('A', 'abcdefg'), ('B', 'hijklmnop'), ('C', 2), ('D', 222), ('E', 333333333), ('F', 444.555), "
              "('G', '1974-09-21 00:00:00'), ('H', 3.5), ('I', True)]\n");

    const CliRun csv = RunCli("records " + file + " Table1 --values data --hide-deleted");
    EXPECT_EQ(csv.exitCode, 0);
    const auto grid = ParseCsvText(csv.out, ',');
    // A header and two data rows.
    ASSERT_EQ(grid.size(), 3u);
    // In CSV the same data values are plain text: Currency has four decimals ("3.5000") and Yes/No
    // is "1".
    EXPECT_EQ(grid[2], (std::vector<std::string>{"abcdefg", "hijklmnop", "2", "222", "333333333", "444.555",
                                                 "1974-09-21 00:00:00", "3.5000", "1"}));
}

TEST(CliRecords, DataValuesNullAndBinary)
{
    // Id (Long, 7), Gone (Long, NULL: its null-mask bit is clear) and Blob (Binary 01 FF 80).
    CJetImage image(4, 4);
    TableSpec table;
    ColumnSpec id;
    id.name = u"Id";
    ColumnSpec gone = id;
    gone.name = u"Gone";
    gone.number = 1;
    gone.fixedOffset = 4;
    ColumnSpec blob;
    blob.name = u"Blob";
    blob.type = COL_BINARY;
    blob.number = 2;
    blob.fixed = false;
    blob.length = 255;
    table.columns = {id, gone, blob};
    image.PlaceDefinition(image.BuildDefinition(table), {2});
    // The fixed part still holds four zero bytes for Gone, but the last argument lists only
    // columns 0 and 2, so Gone must read as NULL rather than 0.
    image.PlaceDataPage(3, 2, {Jet4Row(3, Bytes{7, 0, 0, 0, 0, 0, 0, 0}, {Bytes{0x01, 0xFF, 0x80}}, {0, 2})});
    const std::string file = Quoted(image.Write());
    // Every case below adds its options to this command, which already hides deleted rows and
    // selects data values.
    const std::string base = "records " + file + " 'Table 2' --mode advanced --file-version 2000 --hide-deleted --values data";

    const struct {
        std::string options;
        std::string out;
    } cases[] = {
        // NULL is an empty field without quotes; an empty text would be "".
        {"", "\"Id\",\"Gone\",\"Blob\"\n\"7\",,\"01FF80\"\n"},
        {" --null NULL --no-header", "\"7\",NULL,\"01FF80\"\n"},
        {" --null= --format tsv", "Id\tGone\tBlob\n7\t\t01FF80\n"},
        // Base64 of 01 FF 80 (RFC 4648): 000000 011111 111110 000000 -> A f + A.
        {" --binary base64 --format=tsv --no-header", "7\t\tAf+A\n"},
        {" --binary OMIT", "\"Id\",\"Gone\"\n\"7\",\n"},
        {" --format json", "[\n  {\"Id\": 7, \"Gone\": null, \"Blob\": \"01FF80\"}\n]\n"},
        {" --format json --binary omit", "[\n  {\"Id\": 7, \"Gone\": null}\n]\n"},
    };
    for (const auto& c : cases) {
        const CliRun run = RunCli(base + c.options);
        EXPECT_EQ(run.exitCode, 0) << c.options << run.err;
        EXPECT_EQ(run.out, c.out) << c.options;
    }
    // Without --values data the binary and NULL options are refused.
    EXPECT_EQ(RunCli("records " + file + " 'Table 2' --mode advanced --file-version 2000 --null x").exitCode, 2);
    EXPECT_EQ(RunCli("records " + file + " 'Table 2' --mode advanced --file-version 2000 --binary hex").exitCode, 2);
}

TEST(CliRecords, Base64OfEveryTailLength)
{
    // RFC 4648 section 10 test vectors.
    const struct {
        std::string in;
        std::string out;
    } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
                 {"foobar", "Zm9vYmFy"}};
    // Together the vectors cover an input of zero length and inputs that leave zero, one and two
    // bytes after the last full group of three.
    for (const auto& c : cases)
        EXPECT_EQ(Base64Text(std::vector<uint8_t>(c.in.begin(), c.in.end())), c.out) << c.in;
}

TEST(CliNames, TableNamesMatchRegardlessOfCase)
{
    const std::string file = Quoted(TestDataPath("queryTestV2000.mdb"));
    const CliRun exact = RunCli("records " + file + " Table1");
    ASSERT_EQ(exact.exitCode, 0);
    // The name is matched case-insensitively, so the output must be identical to that of the exact
    // spelling.
    const CliRun folded = RunCli("records " + file + " tAbLe1");
    EXPECT_EQ(folded.exitCode, 0) << folded.err;
    EXPECT_EQ(folded.out, exact.out);

    const CliRun sqlExact = RunCli("sql " + file + " SelectQuery");
    ASSERT_EQ(sqlExact.exitCode, 0) << sqlExact.err;
    // Saved query names given to `sql` are matched the same way.
    EXPECT_EQ(RunCli("sql " + file + " selectquery").out, sqlExact.out);

    // The error messages quote the plain path, not the shell-quoted `file`.
    const std::string path = TestDataPath("queryTestV2000.mdb");
    const CliRun missing = RunCli("records " + file + " Table9");
    EXPECT_EQ(missing.exitCode, 3);
    // An unknown table exits with 3 and gives a hint to the `tables` command.
    EXPECT_EQ(missing.err, "pagelens-cli: " + path + ": no table 'Table9'; 'pagelens-cli tables FILE' lists the tables\n");
    // A system table counts as not found without `--system-tables`, but its message names that
    // option instead of the `tables` hint.
    const CliRun system = RunCli("records " + file + " msysobjects");
    EXPECT_EQ(system.exitCode, 3);
    EXPECT_EQ(system.err,
              "pagelens-cli: " + path + ": no table 'msysobjects'; system tables are listed only with --system-tables\n");
    EXPECT_EQ(RunCli("records " + file + " msysobjects --system-tables").exitCode, 0);
}

}  // namespace
