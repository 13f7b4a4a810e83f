// pagelens-cli records --values data: attachment, multi-value and version-history cells as
// the lists of their entries (JSON arrays; CSV and TSV join them with "; ").

#include <gtest/gtest.h>

#include "tests/support/CliRun.h"

namespace {

const std::string kHistory = "VersionHistory_F5F8918F-0A3F-4DA9-AE71-184EE5012880";

// The line of a row in the output (the line that begins with its id).
std::string RowLine(const std::string& out, const std::string& start)
{
    const size_t at = out.find(start);
    if (at == std::string::npos)
        return {};
    return out.substr(at, out.find('\n', at) - at);
}

TEST(CliComplexValues, CellsListTheirEntries)
{
    const std::string records = "records " + Quoted(TestDataPath("complexDataTestV2007.accdb")) + " Table1 --values data";
    const struct {
        std::string options;
        std::string start;
        std::string line;
    } cases[] = {
        {"", "\"row2\"",
         "\"row2\",\"2011-09-12 21:21:02 row2-memo\",\"row2-memo\",\"row2-memo\",\"value1; value4\","
         "\"test_data.txt; test_data2.txt\",\"\""},
        // A cell that holds a key without entries is an empty list.
        {"", "\"row1\"", "\"row1\",\"\",,,\"\",\"\",\"\""},
        {"--format tsv", "row4\t", "row4\t2011-09-12 21:22:26 row4-memo\trow4-memo\trow4-memo\t\ttest_data2.txt\t"},
        {"--format json", "{\"id\": \"row2\"",
         "{\"id\": \"row2\", \"" + kHistory +
             "\": [{\"date\": \"2011-09-12 21:21:02\", \"text\": \"row2-memo\"}], \"memo-data\": \"row2-memo\", "
             "\"append-memo-data\": \"row2-memo\", \"multi-value-data\": [\"value1\", \"value4\"], \"attach-data\": "
             "[{\"name\": \"test_data.txt\", \"type\": \"txt\", \"size\": 38}, {\"name\": \"test_data2.txt\", "
             "\"type\": \"txt\", \"size\": 43}], \"Status\": \"\"},"},
        {"--format json", "{\"id\": \"row1\"",
         "{\"id\": \"row1\", \"" + kHistory +
             "\": [], \"memo-data\": null, \"append-memo-data\": null, \"multi-value-data\": [], \"attach-data\": [], "
             "\"Status\": \"\"},"},
    };
    for (const auto& c : cases) {
        const CliRun run = RunCli(records + " " + c.options);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(RowLine(run.out, c.start), c.line) << c.options;
    }
    // The display values are those of the grid, as before.
    EXPECT_NE(RunCli("records " + Quoted(TestDataPath("complexDataTestV2007.accdb")) + " Table1").out.find(
                  "\"row2\",\"Attachement\""),
              std::string::npos);
}

}  // namespace
