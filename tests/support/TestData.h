#pragma once
// Locations of the test databases: the copies bundled in tests/data, and the full fixture
// collection beside the repository when it is there.

#include <string>
#include <vector>

// Path of a bundled test file, e.g. TestDataPath("testV1997.mdb").
std::string TestDataPath(const std::string& name);

// Every .mdb/.accdb file of the shared fixture collection (empty when it is not present),
// as paths relative to the collection, e.g. "jackcess-V1997/testV1997.mdb".
std::vector<std::string> SharedFixtureFiles();
std::string SharedFixturePath(const std::string& relative);

// Reads a whole file; empty when it cannot be read.
std::vector<unsigned char> ReadWholeFile(const std::string& path);
// Writes bytes to a new temporary file and returns its path (removed at process exit).
std::string WriteTempFile(const std::vector<unsigned char>& bytes, const std::string& suffix = ".mdb");
