#include "ExpectedGrids.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "TextUtil.h"

Grid ReadCsv(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Grid grid;
    Row row;
    std::string field;
    bool quoted = false;
    bool any = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field.push_back('"');
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field.push_back(c);
            }
        } else if (c == '"') {
            quoted = true;
            any = true;
        } else if (c == ',') {
            row.push_back(Utf8ToU16(field));
            field.clear();
        } else if (c == '\n') {
            row.push_back(Utf8ToU16(field));
            grid.push_back(row);
            row.clear();
            field.clear();
            any = false;
        } else if (c != '\r') {
            field.push_back(c);
            any = true;
        }
    }
    if (any || !row.empty()) {
        row.push_back(Utf8ToU16(field));
        grid.push_back(row);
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
    for (const auto& [file, tables] : index)
        if (std::filesystem::path(file).filename().string() == baseName)
            return tables;
    return {};
}
