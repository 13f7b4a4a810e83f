#pragma once
// The expected grids of the fixture collections (computed by independent readers): an
// index.tsv that maps file and table to one CSV, each CSV the grid with headings first, every
// field quoted, LF line ends. A cell "??" could not be reproduced independently.

#include <map>
#include <string>
#include <vector>

using Row = std::vector<std::u16string>;
using Grid = std::vector<Row>;

// A CSV of quoted fields with LF line ends; quoted fields may hold line breaks.
Grid ReadCsv(const std::string& path);

// file (as named in the index) -> table -> CSV path
using ExpectedIndex = std::map<std::string, std::map<std::u16string, std::string>>;
ExpectedIndex ReadIndex(const std::string& expectedDir);

// The expected tables of a bundled file, found by its base name; empty when it has none.
std::map<std::u16string, std::string> ExpectedTablesOf(const ExpectedIndex& index, const std::string& baseName);

// True when the rows have the same size and every cell equals, except where the expected
// cell is "??".
bool RowMatches(const Row& actual, const Row& expected);
