/*
 * Loads expected results: ReadIndex maps file and table to a CSV path, ExpectedTablesOf picks a
 * file's tables by base name, ReadCsv turns a CSV into UTF-16 rows, and RowMatches compares rows
 * cell by cell.
 */
#include "tests/support/CsvText.h"
#include "tests/support/ExpectedGrids.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "reader/TextUtil.h"

Grid ReadCsv(const std::string& path)
{
    Grid grid;
    for (const std::vector<std::string>& fields : ParseCsvText(ReadFileText(path))) {
        Row row;
        for (const std::string& field : fields)
            row.push_back(Utf8ToU16(field));
        grid.push_back(std::move(row));
    }
    return grid;
}

ExpectedIndex ReadIndex(const std::string& expectedDir)
{
    ExpectedIndex index;
    std::ifstream in(expectedDir + "/index.tsv");
    std::string line;
    std::getline(in, line);  // headings
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string file, table, csv;
        // Lines with fewer than three tab-separated fields are skipped; the CSV name takes the
        // rest of the line, and a repeated file and table keeps the later path.
        if (std::getline(fields, file, '\t') && std::getline(fields, table, '\t') && std::getline(fields, csv))
            index[file][Utf8ToU16(table)] = expectedDir + "/" + csv;
    }
    return index;
}

bool RowMatches(const Row& actual, const Row& expected)
{
    if (actual.size() != expected.size())
        return false;
    for (size_t j = 0; j < actual.size(); ++j)
        if (expected[j] != u"??" && actual[j] != expected[j])
            return false;
    return true;
}

std::map<std::u16string, std::string> ExpectedTablesOf(const ExpectedIndex& index, const std::string& baseName)
{
    // The first key in map order whose file name component equals baseName wins.
    for (const auto& [file, tables] : index)
        if (std::filesystem::path(file).filename().string() == baseName)
            return tables;
    return {};
}
