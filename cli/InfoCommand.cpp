// pagelens-cli info: what the header and the whole-file page scan tell about a file.

#include <cinttypes>
#include <cstdio>

#include "cli/CliOptions.h"
#include "cli/FileCheck.h"
#include "cli/HeaderText.h"
#include "reader/SelectReader.h"
#include "reader/TextUtil.h"

namespace {

const CliCommand kInfo{
    "info",
    std::string("Usage: pagelens-cli info FILE [options]\n"
                "Prints what the header of FILE and a scan of all its pages tell, one fact per line\n"
                "as 'key: value': the generation as Access names it (Jet 3, Jet 4, ACE 12, ACE 14,\n"
                "ACE 15, ACE 16, ACE 17), the reader that reads it (file version 3 or 4), the page\n"
                "size, the file length, the page count, the offset of page 0 (base offset), the\n"
                "encoding key, whether pages are encoded, and the pages that hold table definitions.\n"
                "\nOptions:\n") +
        kScanOptionsHelp +
        "                       (--mode and --system-tables are taken as by every command; the\n"
        "                       facts above do not depend on them. info reads no rows, so it\n"
        "                       takes no --hide-deleted.)\n" +
        kGeneralOptionsHelp + kExitStatusHelp,
    {"FILE"},
    kOptScan};

}  // namespace

int RunInfoCommand(const Args& args)
{
    CliOptions options;
    if (const int status = CliParseExitStatus(ParseCliOptions(args, kInfo, options)); status >= 0)
        return status;
    const std::string& path = options.positional[0];
    const CReadOnlyFile::Lock lock = CReadOnlyFile::Lock::Shared;
    if (const std::string problem = FileProblem(path, lock, options.versionChoice); !problem.empty()) {
        PrintFileProblem(path, problem);
        return 1;
    }
    CReadOnlyFile probe;
    probe.SetLock(lock);
    if (probe.Open(path) != CReadOnlyFile::OpenResult::Ok) {
        PrintFileProblem(path, FileProblem(path, lock, options.versionChoice));
        return 1;
    }
    SelectReaderResult selected = SelectReader(probe, options.versionChoice);
    probe.Close();
    if (!selected.reader) {
        PrintFileProblem(path, U16ToUtf8(selected.message));
        return 1;
    }
    MdbParent& reader = *selected.reader;
    reader.m_file.SetLock(lock);
    if (!reader.OpenFile(path)) {
        const std::string problem = FileProblem(path, lock, options.versionChoice);
        PrintFileProblem(path, problem.empty() ? "cannot be opened for reading" : problem);
        return 1;
    }
    auto tdefPages = reader.ScanAllPages();

    // A damaged header names no generation: the pages told the reader's.
    const std::string generation = selected.headerDamaged
                                       ? std::string("unknown (the header is damaged; its pages are Jet ") +
                                             (selected.fileVersion == 3 ? "3" : "4") + " pages)"
                                       : GenerationName(static_cast<uint8_t>(selected.header.versionByte));
    std::printf("generation: %s\n", generation.c_str());
    std::printf("file version: %d\n", selected.fileVersion);
    std::printf("page size: %u\n", reader.PageSize());
    std::printf("file length: %" PRIu64 "\n", reader.m_nFileLength);
    std::printf("page count: %" PRIu64 "\n", reader.m_nPageCount);
    std::printf("base offset: %" PRId64 "\n", reader.m_nBaseOffset);
    std::printf("encoding key: 0x%08X\n", reader.m_nEncodingKey);
    // A Jet 4 file with foreign leading bytes is read without decoding.
    const bool decoded = reader.DecodesPages();
    std::printf("encoded: %s\n", decoded ? "yes" : "no");
    std::printf("table definition pages: %d\n", reader.m_nTdefCount);
    std::string list;
    if (tdefPages)
        for (int32_t p : *tdefPages)
            list += (list.empty() ? "" : " ") + std::to_string(p);
    std::printf("table definition page list: %s\n", list.c_str());
    return 0;
}
