#pragma once
// A choice among the objects of a scan result, by the names that the lists show (a table's or
// a query's listed name, a relationship's name): what the "Folder List" has ticked, or the
// tables named on a command line. An unset list chooses every object of its kind.

#include <optional>
#include <string>
#include <vector>

struct ScanSelection {
    std::optional<std::vector<std::u16string>> tables;
    std::optional<std::vector<std::u16string>> queries;
    std::optional<std::vector<std::u16string>> relationships;
};
