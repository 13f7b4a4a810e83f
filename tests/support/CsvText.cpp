/*
 * Parses CSV text in one scan of characters that tracks whether it is inside quotes, and reads
 * files as raw bytes for that parser.
 */
#include "tests/support/CsvText.h"

#include <fstream>
#include <iterator>

CsvRows ParseCsvText(const std::string& text, char delimiter)
{
    CsvRows rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    bool any = false;  // the last line holds something even without a line end
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Inside quotes, a doubled quote adds one quote; a lone quote ends quoting, and later
            // characters join the same field.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
            any = true;
        } else if (c == delimiter) {
            row.push_back(field);
            field.clear();
        } else if (c == '\n') {
            row.push_back(field);
            rows.push_back(row);
            row.clear();
            field.clear();
            any = false;
        } else if (c != '\r') {
            field += c;
            any = true;
        }
    }
    // A last line without a line end is kept when it held a character or a delimiter; empty text
    // yields no rows.
    if (any || !row.empty()) {
        row.push_back(field);
        rows.push_back(row);
    }
    return rows;
}

std::string ReadFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
