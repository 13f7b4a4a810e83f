#pragma once
// What a file's header says, in the words of a command line: the generation as Access names
// it, and what a file that Auto Detect refuses holds instead of a database header.

#include <cstdint>
#include <string>

#include "reader/DatabaseHeader.h"

// "Jet 3", "Jet 4", "ACE 12" ... from the header's version byte at offset 20.
std::string GenerationName(uint8_t versionByte);

// The cause for a file that Auto Detect refuses: "not an Access database (...)" with what its
// first bytes hold, or the unknown version of an Access header.
std::string HeaderProblem(const DatabaseHeader& header);
