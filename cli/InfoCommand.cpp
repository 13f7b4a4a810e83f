// pagelens-cli info: what the header and the whole-file page scan tell about a file.

#include <cinttypes>
#include <cstdio>

#include "Commands.h"
#include "SelectReader.h"
#include "TextUtil.h"

namespace {

const char* kInfoHelp =
    "Usage: pagelens-cli info FILE [--file-version auto|97|2000]\n"
    "Prints, one fact per line as 'key: value', the generation, page size, file length,\n"
    "page count, base offset, encoding key and the table-definition pages that the\n"
    "whole-file page scan finds. The file is opened read-only.\n\n"
    "  --file-version V  auto (detect from the header, default), 97 (Jet 3) or 2000 (Jet 4)\n";

}  // namespace

int RunInfoCommand(const Args& args)
{
    std::string path;
    bool havePath = false;
    int versionChoice = VERSION_AUTO_DETECT;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kInfoHelp, stdout);
            return 0;
        }
        if (a == "--file-version") {
            if (i + 1 >= args.size()) {
                std::fputs(kInfoHelp, stderr);
                return 2;
            }
            const std::string& v = args[++i];
            if (v == "auto")
                versionChoice = VERSION_AUTO_DETECT;
            else if (v == "97")
                versionChoice = VERSION_ACCESS_97;
            else if (v == "2000")
                versionChoice = VERSION_ACCESS_2000;
            else {
                std::fprintf(stderr, "pagelens-cli: unknown file version '%s'\n", v.c_str());
                return 2;
            }
        } else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "pagelens-cli: unknown option '%s'\n\n%s", a.c_str(), kInfoHelp);
            return 2;
        } else if (!havePath) {
            path = a;
            havePath = true;
        } else {
            std::fputs(kInfoHelp, stderr);
            return 2;
        }
    }
    if (!havePath) {
        std::fputs(kInfoHelp, stderr);
        return 2;
    }

    CReadOnlyFile probe;
    switch (probe.Open(path)) {
    case CReadOnlyFile::OpenResult::Ok:
        break;
    case CReadOnlyFile::OpenResult::NotFound:
        std::fprintf(stderr, "%s\n", U16ToUtf8(MSG_INVALID_PATH).c_str());
        return 1;
    default:
        // Held by another process, or present but not readable as a file.
        std::fprintf(stderr, "%s\n", U16ToUtf8(MSG_FILE_IN_USE).c_str());
        return 1;
    }
    SelectReaderResult selected = SelectReader(probe, versionChoice);
    probe.Close();
    if (!selected.reader) {
        std::fprintf(stderr, "%s\n", U16ToUtf8(selected.message).c_str());
        return 1;
    }
    MdbParent& reader = *selected.reader;
    if (!reader.OpenFile(path)) {
        std::fprintf(stderr, "%s\n", U16ToUtf8(MSG_FILE_IN_USE).c_str());
        return 1;
    }
    auto tdefPages = reader.ScanAllPages();

    std::printf("generation: Jet %d\n", reader.Generation());
    std::printf("file version: %d\n", selected.fileVersion);
    std::printf("page size: %u\n", reader.PageSize());
    std::printf("file length: %" PRIu64 "\n", reader.m_nFileLength);
    std::printf("page count: %" PRIu64 "\n", reader.m_nPageCount);
    std::printf("base offset: %" PRId64 "\n", reader.m_nBaseOffset);
    std::printf("encoding key: 0x%08X\n", reader.m_nEncodingKey);
    // A Jet 4 file with foreign leading bytes is read without decoding.
    const bool decoded = reader.IsEncoded() && (reader.Generation() == 3 || reader.m_nBaseOffset == 0);
    std::printf("encoded: %s\n", decoded ? "yes" : "no");
    std::printf("table definition pages: %d\n", reader.m_nTdefCount);
    std::string list;
    if (tdefPages)
        for (int32_t p : *tdefPages)
            list += (list.empty() ? "" : " ") + std::to_string(p);
    std::printf("table definition page list: %s\n", list.c_str());
    return 0;
}
