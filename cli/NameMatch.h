#pragma once
// Access compares object names without regard to case: "orders" names the table "Orders".

#include <string>

// True when both names are equal after folding the case of every letter (of any script).
bool SameNameIgnoringCase(const std::u16string& a, const std::u16string& b);

// True when `name` begins with `prefix`, case folded the same way.
bool StartsWithIgnoringCase(const std::u16string& name, const std::u16string& prefix);
