#pragma once
// The texts by which the "Folder List" shows a scan result, for the tree and for a front end
// that prints the same outline without a tree.

#include <array>
#include <string>

#include "catalog/ScanResult.h"

// "RELATION : name ||TABLES : table->table ||FIELDS : column->column", one column pair of a
// relationship as the list of relationships shows it. (The tree item's text ends in " \n" too.)
std::u16string RelationshipLine(const ScannedRelationship& relationship);

// The three items under an index item, in the order they are inserted (the tree shows them
// the other way round): "Column Names : ...", "IsPrimary : ...", "IsUnique : ...".
std::array<std::u16string, 3> IndexItemTexts(const ScannedIndex& index);

// The tree of a result as text, top down: one item per line, indented by two blanks per
// level: "RELATIONSHIPS", "QUERIES" (each only when it has items), "Tables", then "FORMS",
// "REPORTS", "MACROS" and "MODULES" (each only when it has items), each with its items; a
// table with its "INDEXES". Lines end in "\n".
std::u16string ScanOutline(const CScanResult& result);
