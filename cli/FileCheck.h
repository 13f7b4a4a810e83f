#pragma once
// Why a database file cannot be read, told in plain words before a run starts.

#include <string>

#include "reader/ReadOnlyFile.h"

// The cause when `path` cannot be read as a database file with the given lock and version
// choice: "no such file", "is a directory", "permission denied", "locked by another process
// (...)", "not an Access database (...)"; empty when nothing stands in the way. The file is
// opened for the check and closed again.
std::string FileProblem(const std::string& path, CReadOnlyFile::Lock lock, int versionChoice);

// The cause of a lock refusal.
std::string LockedProblem();

// "pagelens-cli: PATH: CAUSE" on standard error.
void PrintFileProblem(const std::string& path, const std::string& problem);
