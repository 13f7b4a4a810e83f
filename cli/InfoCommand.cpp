// pagelens-cli info: what the header and the whole-file page scan tell about a file.

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "catalog/StoredObjectCounts.h"
#include "catalog/TableListRules.h"
#include "cli/CliOptions.h"
#include "cli/CliSession.h"
#include "cli/FileCheck.h"
#include "cli/HeaderText.h"
#include "cli/PasswordSource.h"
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
                "encoding key, whether pages are encoded, how the file is encrypted and whether a\n"
                "database password is set (neither line appears for a file without), and the pages\n"
                "that hold table definitions. Then, for each attachment, multi-value, version history\n"
                "and OLE column of the live user tables that the catalog names, a line 'KIND column:\n"
                "TABLE.COLUMN (N UNIT)' with what the table's live rows hold: files, values, entries,\n"
                "or objects (the OLE column's non-empty cells).\n"
                "An encrypted file needs its password (--password-file or PAGELENS_PASSWORD) for the\n"
                "page scan; without it, the header facts are printed.\n"
                "\nOptions:\n") +
        kScanOptionsHelp +
        "                       (--mode and --system-tables are taken as by every command; the\n"
        "                       facts above do not depend on them. info reads no rows, so it\n"
        "                       takes no --hide-deleted.)\n" +
        kGeneralOptionsHelp + kExitStatusHelp,
    {"FILE"},
    kOptScan};

// How the file is protected: its encryption, and a database password that is set (never
// the password itself). Nothing for a file with neither.
void PrintProtection(const DatabaseHeader& header)
{
    if (header.encrypted)
        std::printf("encryption: %s\n", DescribeEncryption(header.encryption).c_str());
    if (header.databasePasswordSet)
        std::printf("database password: set (not needed to read the file)\n");
}

// The facts of an encrypted file that the header gives, for a run without its password.
void PrintHeaderFacts(const SelectReaderResult& selected, const std::string& path)
{
    CReadOnlyFile file;
    file.SetLock(CReadOnlyFile::Lock::Shared);
    const uint64_t length = file.Open(path) == CReadOnlyFile::OpenResult::Ok ? file.Length() : 0;
    std::printf("generation: %s\n", GenerationName(static_cast<uint8_t>(selected.header.versionByte)).c_str());
    std::printf("file version: 4\n");
    std::printf("page size: 4096\n");
    std::printf("file length: %" PRIu64 "\n", length);
    std::printf("page count: %" PRIu64 "\n", length / 4096);
    PrintProtection(selected.header);
    std::printf("table definition pages: unknown (the pages need the password)\n");
}

// The attachment, multi-value, version history and OLE columns of the live user tables, as a
// Standard Mode scan lists them whatever --mode and --system-tables say (so that these lines,
// like the facts above, depend on the file alone); nothing when the catalog names no table.
void PrintStoredObjects(const CliOptions& given)
{
    CliOptions options = given;
    options.modeIndex = 0;
    options.systemTables = false;
    options.hideDeleted = true;
    CCliSession session;
    if (!session.Scan(options, false))
        return;
    for (const ScannedTable& table : session.Result().tables) {
        if (!IsListedTable(table))
            continue;
        for (const StoredObjectColumn& column : CountStoredObjects(session.m_core, table))
            std::printf("%s column: %s.%s (%llu %s)\n", StoredObjectKindName(column.kind),
                        U16ToUtf8(table.listedName).c_str(), U16ToUtf8(column.column).c_str(),
                        static_cast<unsigned long long>(column.count), StoredObjectUnit(column.kind, column.count));
    }
}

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
    // An encrypted file tells its header facts and how it is encrypted without a password;
    // with one (from --password-file or PAGELENS_PASSWORD, never a prompt: info needs none)
    // its pages are scanned too.
    CSecretString password;
    std::string passwordProblem;
    const bool encrypted = ReadDatabaseHeader(probe).encrypted;
    const bool given = encrypted && (options.passwordFile || std::getenv("PAGELENS_PASSWORD") != nullptr);
    if (given && ObtainPassword(options, path, password, passwordProblem) != PasswordSourceResult::Given) {
        PrintFileProblem(path, passwordProblem);
        return 1;
    }
    SelectReaderResult selected = SelectReader(probe, options.versionChoice, given ? &password : nullptr);
    password.Clear();
    probe.Close();
    if (selected.password == PasswordOutcome::Missing) {
        PrintHeaderFacts(selected, path);
        return 0;
    }
    if (selected.password == PasswordOutcome::Wrong) {
        PrintFileProblem(path, kWrongPasswordProblem);
        return 1;
    }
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
    // A Jet 4 file with foreign leading bytes is read without decoding; an encrypted file's
    // pages are decrypted, not decoded.
    const bool decoded = reader.DecodesPages() && !reader.IsEncrypted();
    std::printf("encoded: %s\n", decoded ? "yes" : "no");
    PrintProtection(selected.header);
    std::printf("table definition pages: %d\n", reader.m_nTdefCount);
    std::string list;
    if (tdefPages)
        for (int32_t p : *tdefPages)
            list += (list.empty() ? "" : " ") + std::to_string(p);
    std::printf("table definition page list: %s\n", list.c_str());
    reader.CloseFile();
    // A password read from standard input cannot be read again for the catalog's scan.
    if (!(encrypted && options.passwordFile && *options.passwordFile == "-"))
        PrintStoredObjects(options);
    return 0;
}
