// The scan of a file encrypted with a password against the scan of the same file unencrypted.
//
//   bench_encrypted_scan PLAIN.accdb [REPEAT]
//
// Writes two encrypted copies of PLAIN (an Access 2007 or later file) beside it in a temporary
// folder: agile encryption (AES-256, SHA-512, 100 000 spins) and standard encryption
// (AES-128, SHA-1, 50 000 spins), both with the password "bench". For each of the three files
// it times, fastest of REPEAT runs (default 5) with a warm page cache:
//   open   choosing the reader: the header, and for an encrypted file the key derivation and
//          the password check (a fixed cost, whatever the file's size)
//   pages  the whole-file page scan, which reads and decrypts every page
//   scan   the viewer's scan run (Standard Mode) from Open to the completed tree
// and prints each encrypted time over the plain one.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "reader/SelectReader.h"
#include "tests/support/EncryptedFiles.h"
#include "tests/support/ScanSession.h"
#include "tests/support/TestData.h"

namespace {

double FastestSeconds(int repeat, const std::function<void()>& work)
{
    double best = 1e30;
    for (int i = 0; i < repeat; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

struct Times {
    double open = 0;
    double pages = 0;
    double scan = 0;
};

Times Measure(const std::string& path, const char* password, int repeat)
{
    const CSecretString secret(password != nullptr ? password : "", password != nullptr ? std::strlen(password) : 0);
    const CSecretString* given = password != nullptr ? &secret : nullptr;
    Times t;
    t.open = FastestSeconds(repeat, [&] {
        CReadOnlyFile probe;
        probe.SetLock(CReadOnlyFile::Lock::Shared);
        probe.Open(path);
        if (!SelectReader(probe, VERSION_AUTO_DETECT, given).reader)
            std::fprintf(stderr, "%s: no reader\n", path.c_str());
    });
    CReadOnlyFile probe;
    probe.SetLock(CReadOnlyFile::Lock::Shared);
    probe.Open(path);
    SelectReaderResult selected = SelectReader(probe, VERSION_AUTO_DETECT, given);
    probe.Close();
    if (!selected.reader || !selected.reader->OpenFile(path))
        return t;
    t.pages = FastestSeconds(repeat, [&] { selected.reader->ScanAllPages(); });
    selected.reader->CloseFile();
    t.scan = FastestSeconds(repeat, [&] {
        CScanSession session;
        if (!session.Run(path, ScanSessionOptions{0, 0, false, true, password}))
            std::fprintf(stderr, "%s: the scan did not run\n", path.c_str());
    });
    return t;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_encrypted_scan PLAIN.accdb [REPEAT]\n");
        return 2;
    }
    const std::string plain = argv[1];
    const int repeat = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const auto bytes = ReadWholeFile(plain);
    const std::string agile = WriteTempFile(AgileEncrypted(bytes, "bench"), ".accdb");
    const std::string standard = WriteTempFile(StandardAesEncrypted(bytes, "bench"), ".accdb");

    const Times p = Measure(plain, nullptr, repeat);
    std::printf("%-22s %10s %10s %10s\n", "file (MiB)", "open s", "pages s", "scan s");
    std::printf("plain (%.0f)%*s %10.4f %10.4f %10.4f\n", bytes.size() / 1048576.0, 10, "", p.open, p.pages, p.scan);
    for (const auto& [name, path] : {std::pair{"agile AES-256", agile}, std::pair{"standard AES-128", standard}}) {
        const Times e = Measure(path, "bench", repeat);
        std::printf("%-22s %10.4f %10.4f %10.4f   pages x%.2f, scan x%.2f, scan without the open x%.2f\n", name,
                    e.open, e.pages, e.scan, e.pages / p.pages, e.scan / p.scan,
                    (e.scan - e.open) / (p.scan - p.open));
    }
    std::filesystem::remove(agile);
    std::filesystem::remove(standard);
    return 0;
}
