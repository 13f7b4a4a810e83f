#pragma once
// Locations of the test databases: the copies bundled in tests/data, and the full fixture
// collection beside the repository when it is there.

#include <cstdint>
#include <string>
#include <vector>

// Path of this process's private copy of a bundled test file or folder, e.g.
// TestDataPath("testV1997.mdb") or TestDataPath("expected"). The reader locks the files it
// opens, so the originals in tests/data are never handed out: a name that is no entry of the
// folder (empty, ".", absolute, leading out of it) throws std::invalid_argument, and a copy
// that cannot be made throws std::runtime_error. A name that the folder does not hold gives
// a path in the copy folder where nothing is.
std::string TestDataPath(const std::string& name);

// Names of the bundled database files (.mdb, .accdb), sorted; pass each to TestDataPath.
std::vector<std::string> BundledDatabaseFiles();

// Every .mdb/.accdb file of the shared fixture collection (empty when it is not present),
// as paths relative to the collection, e.g. "jackcess-V1997/testV1997.mdb".
std::vector<std::string> SharedFixtureFiles();
// Private copy of an entry of the shared fixture collection; the same rules as TestDataPath.
std::string SharedFixturePath(const std::string& relative);

// Reads a whole file; empty when it cannot be read.
std::vector<unsigned char> ReadWholeFile(const std::string& path);
// Writes bytes to a new temporary file and returns its path (removed at process exit).
std::string WriteTempFile(const std::vector<unsigned char>& bytes, const std::string& suffix = ".mdb");
// A temporary copy of the bundled file `name` whose rows in `slots` of data page `page` are
// marked deleted as the database engine marks a deleted row: both flag bits of the slot's
// entry set, the row's bytes left where they are.
std::string CopyWithRowsDeleted(const std::string& name, uint32_t page, const std::vector<int>& slots);
