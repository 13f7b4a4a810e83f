// Damaged copies of the bundled databases are scanned in both modes, every table is loaded and
// every query's SQL rebuilt: nothing may crash, loop or grow without bound.
//
// Bounds, stated in page reads and bytes rather than time:
//  - page reads (another page brought into the buffer): the page scan reads each of the P
//    pages once; a listing step or a table load parses one definition (its chain holds at
//    most P pages, each taken twice) and walks the page map, reading each data page of the
//    table for its row count and again for its rows. Long values are the one part whose cost
//    grows with the rows: a memo cell may read its chain, at most P pieces of up to four
//    reads each; the sweep damages one such chain. The catalog walks check each row's Id
//    against the page it names, two reads per row slot, so a damaged row table adds up to
//    kReadsPerSlot reads for each of its (at most 2040) slots. A run therefore stays below
//        kReadsPerPage * P * (tagged items + kFixedSteps + damaged memo chains)
//          + kReadsPerSlot * kSlotsPerPage * damaged row tables
//  - ReadPage calls: calls for the page already in the buffer are the row-slot loops, at
//    most 65535 slots (a u16 count) per data page visited; the harness stops a run at
//    kCallGuard calls, and at a quadratic number of page reads, so that a reader that loops
//    shows up as a failure, not as a hang.
//  - memory: the loaded lines of one table and the lists that the reader and the core hold
//    stay below a small multiple of the file's size plus a constant.
//
// With the dialog's defaults (Auto Detect, Standard Mode) two more copies are read: one whose
// header (page 0) is zeroed loses no table and no row, and one for each data page of the
// object catalog, zeroed, lists or counts every table with rows: a table that the surviving
// catalog rows no longer name is counted in the message that points to Advanced Mode.
//
// After the clicks every copy is saved to a new SQLite database, as `pagelens-cli export` and
// the viewer's save do. The save walks each table once more, so its page reads keep to the
// bound of the clicks, and it runs under the same read guard: a save that would loop is
// stopped, fails the run and leaves nothing behind. A save that ends without a database
// leaves neither OUT nor its temporary file in the folder; one that is done leaves OUT alone,
// a database that SQLite opens, holding a table for every table item of the tree with the
// rows the save counted.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "catalog/FrameCore.h"
#include "tests/support/FileDamage.h"
#include "reader/MdbParent.h"
#include "tests/support/PageImages.h"
#include "catalog/FrameCore.h"
#include "export/RecoveredDataExport.h"
#include "tests/support/ScanHarness.h"
#include "tests/support/SqliteQuery.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestData.h"
#include "tests/support/VbaImages.h"
#include "vba/CompoundFile.h"
#include "vba/VbaProject.h"

namespace {

constexpr uint64_t kReadsPerPage = 8;
constexpr uint64_t kReadsPerSlot = 2;
constexpr uint64_t kSlotsPerPage = 2040;
constexpr uint64_t kCallGuard = uint64_t{1} << 24;
constexpr uint64_t kFixedSteps = 16;
constexpr uint64_t kLineBytesPerFileByte = 8;
constexpr uint64_t kHeldBytesPerFileByte = 4;
constexpr uint64_t kByteAllowance = 1u << 20;

// The first memo value of the file that is stored outside its row: where its reference lies.
bool FindMemoReference(const std::string& path, MemoReference& found)
{
    std::unique_ptr<MdbParent> reader = OpenReader(path);
    if (!reader || !reader->ScanAllPages())
        return false;
    const std::vector<int32_t> tables = *reader->m_pTdefPages;
    for (int32_t table : tables) {
        if (!reader->ParseTableDef(table))
            continue;
        std::vector<int> memoColumns;
        for (size_t c = 0; c < reader->Columns().size(); ++c)
            if (reader->Columns()[c].TypeCode() == COL_MEMO)
                memoColumns.push_back(static_cast<int>(c));
        if (memoColumns.empty())
            continue;
        for (int64_t ordinal = 1; reader->GotoTablePage(table, ordinal); ++ordinal) {
            const int rows = reader->m_nPageRows;
            for (int slot = 0; slot < rows; ++slot) {
                RowCells cells = reader->GetRow(slot);
                for (int c : memoColumns) {
                    if (static_cast<size_t>(c) >= cells.size() || !cells[c].IsPresent() || cells[c].length != 12)
                        continue;
                    const uint8_t* reference = cells[c].data.get();
                    const uint16_t flags = ReadU16(reference + 2);
                    if (flags == 0x8000)
                        continue;
                    found.dataPage = static_cast<uint32_t>(reader->m_nCurrentPage);
                    found.offset = static_cast<uint32_t>(cells[c].pageOffset);
                    return true;
                }
            }
        }
    }
    return false;
}

struct SweepTotals {
    size_t copies = 0;
    size_t runs = 0;
    size_t tablesLoaded = 0;
    uint64_t pageReads = 0;
    size_t savesDone = 0;
};

// What a save left in its folder.
struct SaveOutcome {
    bool ran = false;
    ExportResult result = ExportResult::Failed;
    std::string error;
    size_t tables = 0;
    uint64_t rows = 0;
};

std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// The tables of an SQLite database other than the save's catalog and object tables, those among them
// that hold deleted rows (named "... (deleted rows)"), and the sum of their rows; false when
// SQLite cannot open or read it.
// `childTables` counts the child tables of complex columns, "OWNER.COLUMN" beside "OWNER".
bool ReadSavedDatabase(const std::string& path, size_t& tables, size_t& deletedRowTables, size_t& childTables,
                       uint64_t& rows)
{
    CSqliteFile db(path);
    SqlRows names;
    bool ok = db.TryQuery("SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT IN "
                          "('pagelens_queries', 'pagelens_relationships', 'pagelens_objects', 'pagelens_modules')",
                          names);
    tables = names.size();
    deletedRowTables = 0;
    childTables = 0;
    for (const SqlRow& name : names)
        for (const SqlRow& owner : names)
            childTables += name[0].size() > owner[0].size() + 1 && name[0].compare(0, owner[0].size(), owner[0]) == 0 &&
                           name[0][owner[0].size()] == '.';
    rows = 0;
    for (const SqlRow& name : names) {
        const std::string suffix = " (deleted rows)";
        if (name[0].size() > suffix.size() && name[0].compare(name[0].size() - suffix.size(), suffix.size(), suffix) == 0)
            ++deletedRowTables;
        SqlRows count;
        ok = ok && db.TryQuery("SELECT count(*) FROM " + CSqliteFile::Name(name[0].substr(1)), count) &&
             !count.empty();
        if (ok)
            rows += std::stoull(count[0][0].substr(1));
    }
    return ok;
}

// What a run with the dialog's defaults listed: the table pages, those of them that own data
// pages, and the table definitions with data pages that the catalog does not name.
struct DefaultsRun {
    ScanRunReport report;
    std::set<int32_t> listed;
    std::set<int32_t> withRows;
    size_t unlisted = 0;
    bool deadEnd = false;
};

DefaultsRun RunWithDefaults(const FileBytes& bytes)
{
    const std::string path = WriteTempFile(bytes);
    DefaultsRun run;
    ScanRunOptions options;
    options.versionChoice = 0;
    options.modeIndex = 0;
    options.afterClicks = [&](CFrameCore& core) {
        const std::vector<int32_t>& owners = core.Reader()->m_pageOwners;
        const std::set<int32_t> owning(owners.begin(), owners.end());
        for (const ScannedTable& table : core.Result().tables) {
            run.listed.insert(table.page);
            if (owning.count(table.page) != 0)
                run.withRows.insert(table.page);
        }
        run.unlisted = core.Result().unlistedDefinitions;
        run.deadEnd = core.Result().catalogUnreadable;
    };
    run.report = RunWholeScan(path, options);
    std::filesystem::remove(path);
    return run;
}

void SweepDefaults(const std::string& name, const FileBytes& original, int generation)
{
    SCOPED_TRACE(name + ", defaults");
    const DefaultsRun sound = RunWithDefaults(original);
    ASSERT_TRUE(sound.report.accepted);
    EXPECT_EQ(sound.unlisted, 0u);
    EXPECT_FALSE(sound.deadEnd);

    FileBytes zeroedHeader = original;
    const FileLayout layout = ReadLayout(original, generation);
    std::fill(zeroedHeader.begin(), zeroedHeader.begin() + layout.pageSize, 0);
    const DefaultsRun header = RunWithDefaults(zeroedHeader);
    ASSERT_TRUE(header.report.accepted);
    EXPECT_EQ(header.listed, sound.listed);
    EXPECT_EQ(header.report.tableItems, sound.report.tableItems);
    EXPECT_EQ(header.report.linesLoaded, sound.report.linesLoaded);

    for (uint32_t page : layout.dataPages) {
        if (ReadU32(original.data() + static_cast<size_t>(page) * layout.pageSize + 4) != 2)
            continue;
        SCOPED_TRACE("catalog data page " + std::to_string(page) + " zeroed");
        FileBytes damaged = original;
        std::fill(damaged.begin() + static_cast<std::ptrdiff_t>(page) * layout.pageSize,
                  damaged.begin() + static_cast<std::ptrdiff_t>(page + 1) * layout.pageSize, 0);
        const DefaultsRun run = RunWithDefaults(damaged);
        ASSERT_TRUE(run.report.accepted);
        // The object catalog itself (page 2) is known without its row and counts as no loss.
        size_t lost = 0;
        for (int32_t table : sound.withRows)
            lost += table != 2 && run.listed.count(table) == 0 ? 1 : 0;
        EXPECT_GE(run.unlisted, lost);
        if (run.listed.empty() && lost > 0) {
            EXPECT_TRUE(run.deadEnd);
        }
    }
}

// `password`: the file is encrypted with it, and each damaged copy is opened with it; damage
// then lands in ciphertext, and a page that no longer decrypts to a page is a damaged page.
void SweepFile(const std::string& name, SweepTotals& totals, const char* password = nullptr)
{
    const std::string path = TestDataPath(name);
    const FileBytes original = ReadWholeFile(path);
    ASSERT_GT(original.size(), 4096u) << name;
    const int generation = original[20] == 0 ? 3 : 4;

    MemoReference memo;
    const bool hasMemo = FindMemoReference(path, memo);
    uint64_t seed = 0x5eed;
    for (char c : name)
        seed = seed * 131 + static_cast<unsigned char>(c);
    std::vector<DamagedCopy> copies = MakeDamagedCopies(original, generation, seed, hasMemo ? &memo : nullptr);
    // An encrypted file shows no page kinds as stored, so the damage that aims at them has fewer targets.
    ASSERT_GE(copies.size(), password == nullptr ? 35u : 25u) << name;
    copies.insert(copies.begin(), DamagedCopy{"undamaged", original});

    const uint64_t originalPages = original.size() / (generation == 3 ? 2048 : 4096);
    // In memory where the system offers a tmpfs: the save flushes its file to the disk before
    // renaming it, and the sweep saves well over a thousand times.
    const CTempFolder saveFolder("pagelens-sweep", CTempFolder::Place::Memory);
    ASSERT_FALSE(saveFolder.Path().empty());
    const std::string savePath = saveFolder / "saved.sqlite";
    for (const DamagedCopy& copy : copies) {
        const std::string copyPath = WriteTempFile(copy.bytes);
        for (int mode : {0, 1}) {
            SCOPED_TRACE(name + ": " + copy.label + (mode == 0 ? ", Standard Mode" : ", Advanced Mode"));
            ScanRunOptions options;
            options.versionChoice = generation == 3 ? 1 : 2;
            options.modeIndex = mode;
            // The guard that turns a loop into a failure: quadratic, far above every bound below.
            options.readBudget = 64 * (originalPages + 2) * (originalPages + 2) + 4096;
            options.callBudget = kCallGuard;
            options.password = password;
            SaveOutcome save;
            bool vbaRead = false;
            options.afterClicks = [&](CFrameCore& core) {
                vbaRead = core.FileVbaProject().storageFound;
                CRecoveredDataExport exporter(core);
                ExportRequest request;
                request.outPath = savePath;
                request.format = ExportFormat::Sqlite;
                save.ran = true;
                save.result = exporter.SaveDatabase(request);
                save.error = exporter.Error();
                save.tables = exporter.TablesWritten();
                save.rows = exporter.RowsWritten();
            };
            const ScanRunReport report = RunWholeScan(copyPath, options);
            // A copy cut inside its header no longer shows an encrypted file's EncryptionInfo.
            if (password != nullptr && !report.accepted && copy.label.rfind("cut at", 0) == 0)
                continue;
            ASSERT_TRUE(report.accepted);
            EXPECT_FALSE(report.budgetExceeded) << report.pageReads << " page reads, " << report.readCalls << " calls";

            const uint64_t pages = std::max<uint64_t>(report.pageCount, 1);
            const uint64_t items = report.tableItems + report.queryItems + report.otherTaggedItems;
            const uint64_t memoChains = hasMemo ? 1 : 0;
            const uint64_t rowTables = copy.label.find("data page") != std::string::npos ? 1 : 0;
            EXPECT_LE(report.pageReads, kReadsPerPage * pages * (items + kFixedSteps + memoChains) +
                                            kReadsPerSlot * kSlotsPerPage * rowTables)
                << items << " items, " << pages << " pages";

            ASSERT_TRUE(save.ran);
            EXPECT_LE(report.afterReads, kReadsPerPage * pages * (report.tableItems + kFixedSteps + memoChains) +
                                             kReadsPerSlot * kSlotsPerPage * rowTables)
                << report.tableItems << " tables, " << pages << " pages";
            if (save.result == ExportResult::Done) {
                EXPECT_EQ(FolderEntries(saveFolder.Path()), std::vector<std::string>{"saved.sqlite"});
                size_t tables = 0;
                size_t deletedRowTables = 0;
                size_t childTables = 0;
                uint64_t rows = 0;
                EXPECT_TRUE(ReadSavedDatabase(savePath, tables, deletedRowTables, childTables, rows));
                // Every table of the tree, a table of deleted rows for those that have such rows,
                // and a child table for each complex column.
                EXPECT_EQ(tables - deletedRowTables - childTables, report.tableItems);
                EXPECT_EQ(save.tables, tables);
                EXPECT_EQ(rows, save.rows);
                ++totals.savesDone;
            } else {
                EXPECT_EQ(FolderEntries(saveFolder.Path()), std::vector<std::string>{}) << save.error;
            }
            if (copy.label == "undamaged") {
                EXPECT_EQ(save.result, ExportResult::Done) << save.error;
            }
            std::filesystem::remove(savePath);
            const uint64_t length = copy.bytes.size();
            EXPECT_LE(report.maxLinesBytes, kLineBytesPerFileByte * length + kByteAllowance);
            EXPECT_LE(report.maxHeldBytes, kHeldBytesPerFileByte * length + kByteAllowance);

            if (copy.label == "undamaged" && name.rfind("vba/", 0) == 0) {
                // The project of a file with one is read, through the clicks or the save.
                EXPECT_TRUE(vbaRead) << name;
            }
            if (copy.label == "undamaged") {
                // The harness really reaches the tables: an undamaged file lists and loads them.
                EXPECT_GT(report.tableItems, 0u);
                EXPECT_GT(report.scanReads, report.pageCount / 2);
            }
            if (std::getenv("PAGELENS_SWEEP_VERBOSE") != nullptr)
                std::printf("%s | %s | mode %d: P=%llu reads=%llu calls=%llu scan=%llu maxClick=%llu items=%llu lines=%zu "
                            "lineBytes=%zu held=%zu sql=%zu save=%d/%llu reads/%zu tables/%llu rows %s\n",
                            name.c_str(), copy.label.c_str(), mode, (unsigned long long)report.pageCount,
                            (unsigned long long)report.pageReads, (unsigned long long)report.readCalls,
                            (unsigned long long)report.scanReads,
                            (unsigned long long)report.maxClickReads, (unsigned long long)items,
                            report.linesLoaded, report.maxLinesBytes, report.maxHeldBytes, report.sqlUnits,
                            static_cast<int>(save.result), (unsigned long long)report.afterReads, save.tables,
                            (unsigned long long)save.rows, save.error.c_str());
            ++totals.runs;
            totals.tablesLoaded += report.tableItems;
            totals.pageReads += report.pageReads;
        }
        std::filesystem::remove(copyPath);
        ++totals.copies;
    }
    // An encrypted file's header holds its EncryptionInfo: without it no page can be read.
    if (password == nullptr)
        SweepDefaults(name, original, generation);
}

// The VBA project's own structures, damaged byte by byte: the "dir" container, a module
// stream and the compound file that holds them. Each damage reads to an end with bounded
// output: no module without a stream, no source longer than its stream's chunks allow.
TEST(CorruptionSweepVba, DamagedProjectStructuresReadWithinBounds)
{
    std::string source = "Attribute VB_Name = \"Module1\"\r\nOption Explicit\r\n";
    for (int i = 0; i < 300; ++i)
        source += "Sub S" + std::to_string(i) + "()\r\nEnd Sub\r\n";
    const StorageNode storage = VbaStorageImage({{"Module1", source}, {"Form_A", "Option Explicit\r\n"}}, Bytes(120, 1));
    const auto check = [&](const StorageNode& damaged, const std::string& what) {
        const VbaProject project = ReadVbaProject(damaged);
        EXPECT_LE(project.modules.size(), damaged.children.size()) << what;
        for (const VbaModule& module : project.modules) {
            size_t streamBytes = 0;
            for (const StorageNode& child : damaged.children)
                streamBytes = std::max(streamBytes, child.bytes.size());
            // A chunk of at least 3 bytes gives at most 4096.
            EXPECT_LE(module.source.size(), (streamBytes / 3 + 1) * 4096) << what;
        }
    };
    size_t runs = 0;
    for (size_t child = 0; child < storage.children.size(); ++child) {
        const size_t size = storage.children[child].bytes.size();
        for (size_t at = 0; at < size; at += 1 + size / 300) {
            for (const uint8_t value : {uint8_t{0x00}, uint8_t{0xFF}, uint8_t{0x01}, uint8_t{0xB0}}) {
                StorageNode damaged = storage;
                damaged.children[child].bytes[at] = value;
                check(damaged, "byte " + std::to_string(at) + " of stream " + std::to_string(child));
                ++runs;
            }
            StorageNode cut = storage;
            cut.children[child].bytes.resize(at);
            check(cut, "stream " + std::to_string(child) + " cut at " + std::to_string(at));
            ++runs;
        }
    }
    // The compound file of the Access 2000 route.
    const Bytes dir = storage.children[2].bytes;
    const CompoundImage image = CompoundFileImage(dir, Bytes(5000, 7));
    for (size_t at = 0; at < image.bytes.size(); at += 7) {
        for (const uint8_t value : {uint8_t{0x00}, uint8_t{0xFF}, uint8_t{0x03}}) {
            Bytes damaged = image.bytes;
            damaged[at] = value;
            StorageNode root;
            std::vector<std::string> log;
            if (ReadCompoundFile(damaged.data(), damaged.size(), root, log))
                if (const StorageNode* vba = FindVbaStorage(root))
                    check(*vba, "compound file byte " + std::to_string(at));
            ++runs;
        }
    }
    EXPECT_GT(runs, 3000u);
}

class CorruptionSweep : public ::testing::TestWithParam<const char*> {};

TEST_P(CorruptionSweep, DamagedCopiesScanAndLoadWithinBounds)
{
    SweepTotals totals;
    SweepFile(GetParam(), totals);
    EXPECT_GT(totals.tablesLoaded, 0u);
    EXPECT_GT(totals.savesDone, 0u);
}

// Files encrypted with a password (agile AES and RC4 CryptoAPI), each opened with its password.
TEST(CorruptionSweepEncrypted, DamagedCopiesScanAndLoadWithinBounds)
{
    for (const auto& [file, password] : {std::pair{"encrypted/db2013-enc.accdb", "1234"},
                                         std::pair{"encrypted/db2007-oldenc.accdb", "Test123"}}) {
        SweepTotals totals;
        SweepFile(file, totals, password);
        EXPECT_GT(totals.tablesLoaded, 0u) << file;
        EXPECT_GT(totals.savesDone, 0u) << file;
    }
}

// Every bundled file, Jet 3 and Jet 4, with and without long values, queries and indexes.
INSTANTIATE_TEST_SUITE_P(BundledFiles, CorruptionSweep,
                         ::testing::Values("testV1997.mdb", "test2V1997.mdb", "delTestV1997.mdb", "indexTestV1997.mdb",
                                           "overflowTestV1997.mdb", "queryTestV1997.mdb", "DateTestDatabase.mdb",
                                           "V2000-empty.mdb", "delTestV2000.mdb", "fixedNumericTestV2000.mdb",
                                           "indexTestV2000.mdb", "overflowTestV2000.mdb", "queryTestV2000.mdb",
                                           "test2V2000.mdb", "complexDataTestV2007.accdb", "delTestV2007.accdb",
                                           "queryTestV2007.accdb", "testV2007.accdb",
                                           // Files with a VBA project, which a click on a module reads.
                                           "vba/vcs-integration_demo.accdb", "vba/access33_test.mdb"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

}  // namespace
