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
// and prints each encrypted time over the plain one. The three files take turns in each round.

#include <algorithm>
#include <chrono>
#include <cstring>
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

double Seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count();
}

struct Times {
    double open = 1e30;
    double pages = 1e30;
    double scan = 1e30;
};

// One file's three measurements, each kept when it is the fastest so far.
class CFileRuns {
public:
    CFileRuns(std::string path, const char* password)
        : m_path(std::move(path)), m_password(password),
          m_secret(password != nullptr ? password : "", password != nullptr ? std::strlen(password) : 0)
    {
    }

    void RunOnce()
    {
        const CSecretString* given = m_password != nullptr ? &m_secret : nullptr;
        SelectReaderResult selected;
        times.open = std::min(times.open, Seconds([&] {
            CReadOnlyFile probe;
            probe.SetLock(CReadOnlyFile::Lock::Shared);
            probe.Open(m_path);
            selected = SelectReader(probe, VERSION_AUTO_DETECT, given);
        }));
        if (!selected.reader || !selected.reader->OpenFile(m_path)) {
            std::fprintf(stderr, "%s: no reader\n", m_path.c_str());
            return;
        }
        times.pages = std::min(times.pages, Seconds([&] { selected.reader->ScanAllPages(); }));
        selected.reader->CloseFile();
        times.scan = std::min(times.scan, Seconds([&] {
            CScanSession session;
            if (!session.Run(m_path, ScanSessionOptions{0, 0, false, true, m_password}))
                std::fprintf(stderr, "%s: the scan did not run\n", m_path.c_str());
        }));
    }

    Times times;

private:
    std::string m_path;
    const char* m_password;
    CSecretString m_secret;
};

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

    // The files take turns in every round, so that the machine's drift falls on all of them.
    CFileRuns runs[] = {{plain, nullptr}, {agile, "bench"}, {standard, "bench"}};
    for (int r = 0; r < repeat; ++r)
        for (CFileRuns& run : runs)
            run.RunOnce();
    const Times& p = runs[0].times;
    std::printf("%-22s %10s %10s %10s\n", "file (MiB)", "open s", "pages s", "scan s");
    std::printf("plain (%.0f)%*s %10.4f %10.4f %10.4f\n", bytes.size() / 1048576.0, 10, "", p.open, p.pages, p.scan);
    const char* names[] = {"agile AES-256", "standard AES-128"};
    for (int i = 1; i < 3; ++i) {
        const Times& e = runs[i].times;
        std::printf("%-22s %10.4f %10.4f %10.4f   pages x%.2f, scan x%.2f, scan without the open x%.2f\n", names[i - 1],
                    e.open, e.pages, e.scan, e.pages / p.pages, e.scan / p.scan, (e.scan - e.open) / (p.scan - p.open));
    }
    std::filesystem::remove(agile);
    std::filesystem::remove(standard);
    return 0;
}
