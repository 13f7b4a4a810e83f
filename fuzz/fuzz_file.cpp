// Whole-file target: the input is a database file. It is opened once as a Jet 4 file and once
// as a Jet 3 file, each in Standard Mode and in Advanced Mode; every run lists the tables,
// queries and relationships, then loads every listed table and rebuilds every query's SQL.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/MemoryFile.h"
#include "tests/support/ScanHarness.h"

namespace {

// A run that reads more pages than this is stopped by the harness and reported here as a
// finding: the reader must stay near-linear in the size of the file.
uint64_t ReadBudget(size_t size)
{
    const uint64_t pages = size / 2048 + 2;
    return 4096 + 512 * pages * pages;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CMemoryFile file;
    if (!file.Write(data, size))
        return 0;
    for (int version : {2, 1}) {
        for (int mode : {0, 1}) {
            ScanRunOptions options;
            options.versionChoice = version;
            options.modeIndex = mode;
            options.readBudget = ReadBudget(size);
            const ScanRunReport report = RunWholeScan(file.Path(), options);
            if (report.budgetExceeded)
                std::abort();
        }
    }
    return 0;
}
