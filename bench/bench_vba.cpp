// Recovering every module of a generated VBA project of 40 modules (about 250 lines each):
// through the project's "dir" index, and by the search of every stream that a missing "dir"
// leaves. The fastest of five runs of each; speed is measured here only.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "tests/support/VbaImages.h"
#include "vba/VbaProject.h"

namespace {

// The exit status checks that both routes recover all of these modules.
constexpr int kModules = 40;
constexpr int kProceduresPerModule = 50;
constexpr int kRuns = 5;

// Four header lines plus five per procedure (header, Dim, loop, End Function, blank), so 50
// procedures give 254 lines. The module number goes into the name and the loop body, so no two
// sources are alike.
std::string ModuleSource(int module)
{
    std::string text = "Attribute VB_Name = \"Module" + std::to_string(module) + "\"\r\nOption Compare Database\r\n"
                       "Option Explicit\r\n\r\n";
    for (int p = 0; p < kProceduresPerModule; ++p)
        text += "Public Function Step" + std::to_string(p) + "(ByVal n As Long) As Long\r\n    Dim i As Long\r\n"
                "    For i = 1 To n: Step" + std::to_string(p) + " = Step" + std::to_string(p) +
                " + i * " + std::to_string(module) + ": Next i\r\nEnd Function\r\n\r\n";
    return text;
}

// Starts from 1e9 seconds so the first run always replaces it. The result is the smallest of the
// kRuns timings, each covering the whole of work().
template <class Work>
double BestSeconds(Work work)
{
    double best = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

}  // namespace

int main()
{
    std::vector<std::pair<std::string, std::string>> modules;
    size_t sourceBytes = 0;
    size_t lines = 0;
    for (int m = 0; m < kModules; ++m) {
        modules.emplace_back("Module" + std::to_string(m), ModuleSource(m));
        sourceBytes += modules.back().second.size();
        lines += SourceLineCount(modules.back().second);
    }
    // Compiled code of 6 KiB before each source, as real module streams carry.
    const StorageNode storage = VbaStorageImage(modules, Bytes(6144, 0xCC));
    // A copy with every top-level stream named "dir" removed, so the read must fall back to
    // searching each stream.
    StorageNode withoutDir = storage;
    withoutDir.children.erase(std::remove_if(withoutDir.children.begin(), withoutDir.children.end(),
                                             [](const StorageNode& s) { return s.name == u"dir"; }),
                              withoutDir.children.end());
    // Sums the top-level streams only, the 6 KiB blocks included, for the "KiB of streams" figure.
    size_t storedBytes = 0;
    for (const StorageNode& stream : storage.children)
        storedBytes += stream.bytes.size();

    size_t found = 0;
    // The module counts are kept from the last run, and the checks below use them.
    const double viaDir = BestSeconds([&] { found = ReadVbaProject(storage).modules.size(); });
    size_t searched = 0;
    const double viaSearch = BestSeconds([&] { searched = ReadVbaProject(withoutDir).modules.size(); });

    std::printf("VBA project: %d modules, %zu lines, %.0f KiB of source in %.0f KiB of streams\n", kModules, lines,
                sourceBytes / 1024.0, storedBytes / 1024.0);
    std::printf("| route | modules recovered | time (best of %d) | source MiB/s |\n|---|---|---|---|\n", kRuns);
    // Throughput is source bytes over the best time, in units of 1048576 bytes per second.
    std::printf("| through \"dir\" | %zu | %.4f s | %.0f |\n", found, viaDir, sourceBytes / viaDir / 1048576.0);
    std::printf("| \"dir\" missing: every stream searched | %zu | %.4f s | %.0f |\n", searched, viaSearch,
                sourceBytes / viaSearch / 1048576.0);
    // Exits with 1 when either route misses a module, so a fast but incomplete read does not pass.
    return found == kModules && searched == kModules ? 0 : 1;
}
