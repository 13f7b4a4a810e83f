#pragma once
// RFC 4180 text read back into cells, independently of the writers under test: quoted fields
// may hold delimiters, doubled quotes and line breaks; a CR outside quotes is dropped.

#include <string>
#include <vector>

using CsvRows = std::vector<std::vector<std::string>>;

CsvRows ParseCsvText(const std::string& text, char delimiter = ',');

// The whole file as bytes; empty when it cannot be read.
std::string ReadFileText(const std::string& path);
