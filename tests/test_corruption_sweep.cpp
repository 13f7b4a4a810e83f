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
// the viewer's save do, and its attachments and OLE objects are written out as files, as
// `pagelens-cli extract` does. The save walks each table once more, so its page reads keep to the
// bound of the clicks, and it runs under the same read guard: a save that would loop is
// stopped, fails the run and leaves nothing behind. A save that ends without a database
// leaves neither OUT nor its temporary file in the folder; one that is done leaves OUT alone,
// a database that SQLite opens, holding a table for every table item of the tree with the
// rows the save counted.
//
// The stored objects themselves are damaged byte by byte as well: the attachments of
// complexDataTestV2007 and OLE objects written over the OLE values of a table of test2V2000
// (a Paint picture, a package, a PDF, a DIB presentation, an Acrobat document), each byte of
// each value in turn. Every copy extracts to an end: files inside the folder only, as many as
// the manifest lists, none larger than deflate's largest expansion of the file could give.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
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
#include "export/RowValues.h"
#include "export/StoredFiles.h"
#include "tests/support/ScanHarness.h"
#include "tests/support/ScanSession.h"
#include "tests/support/SqliteQuery.h"
#include "tests/support/StoredObjectImages.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestData.h"
#include "tests/support/VbaImages.h"
#include "reader/CompoundFile.h"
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
// Deflate's largest expansion: no inflated attachment is larger than this many times its
// stored bytes.
constexpr uint64_t kInflateRatio = 1032;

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

// What an extraction left in its folder: the files besides the manifest, their bytes, and the
// manifest's lines; false when an entry is neither a file nor a folder.
struct ExtractedFiles {
    uint64_t files = 0;
    uint64_t bytes = 0;
    size_t manifestLines = 0;
    bool plain = true;
};

ExtractedFiles ReadExtracted(const std::string& folder)
{
    ExtractedFiles found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_symlink() || (!entry.is_regular_file() && !entry.is_directory()))
            found.plain = false;
        else if (entry.path().filename() == "manifest.csv" && entry.path().parent_path() == folder) {
            const FileBytes manifest = ReadWholeFile(entry.path().string());
            found.manifestLines = static_cast<size_t>(std::count(manifest.begin(), manifest.end(), '\n'));
        } else if (entry.is_regular_file()) {
            ++found.files;
            found.bytes += entry.file_size();
        }
    }
    return found;
}

// Extracts the attachments and OLE objects of the scanned file into a fresh `folder` and checks
// what it holds against what the run counted; the run's outcome.
StoredFilesResult ExtractAndCheck(CFrameCore& core, const std::string& folder, uint64_t fileLength)
{
    std::filesystem::remove_all(folder);
    std::filesystem::create_directory(folder);
    StoredFilesRequest request;
    request.folder = folder;
    const StoredFilesResult result = ExtractStoredFiles(core, request, [](const std::u16string&) {});
    const ExtractedFiles found = ReadExtracted(folder);
    EXPECT_TRUE(found.plain);
    EXPECT_EQ(found.files, result.files);
    EXPECT_EQ(found.manifestLines, result.files + 1);
    EXPECT_LE(found.bytes, kInflateRatio * fileLength + kByteAllowance);
    std::filesystem::remove_all(folder);
    return result;
}

// The attachment FileData and OLE Object values of the scanned file, in table order.
std::vector<Bytes> StoredValues(CFrameCore& core, bool attachments, bool oleObjects)
{
    std::vector<Bytes> found;
    MdbParent& reader = *core.Reader();
    core.SetRunning(1);
    for (const ScannedTable& table : core.Result().tables) {
        std::vector<size_t> ole;
        for (size_t c = 0; oleObjects && c < table.columns.size(); ++c)
            if (table.columns[c].type == COL_OLE)
                ole.push_back(c);
        if (!ole.empty()) {
            CFrameCore::TableLoad load;
            load.page = table.page;
            int columnCount = 0;
            size_t taken = 0;
            load.begin = [&](const CFrameCore::TableColumns& columns) {
                columnCount = columns.columnCount;
                taken = static_cast<size_t>(columns.tableColumns);
                return columns.definitionRead;
            };
            std::vector<DataValue> values;
            load.cells = [&](RowCells& cells, int32_t page, int, RowStatus) {
                values.resize(taken);
                if (ReadRowValues(reader, cells, page, columnCount, values, taken))
                    for (const size_t c : ole)
                        if (c < values.size() && values[c].kind == DataKind::Binary && !values[c].bytes.empty())
                            found.push_back(values[c].bytes);
                return CFrameCore::RowVerdict::Listed;
            };
            core.LoadTable(load);
        }
        for (const ComplexColumnLink* link : ComplexColumnsOf(core.FileComplexColumns(), table.page)) {
            const int data = FlatColumnIndex(*link, u"FileData");
            if (!attachments || link->kind != ComplexKind::Attachment || data < 0)
                continue;
            core.WalkFlatRows(*link, [&](int32_t, std::vector<DataValue>& flat) {
                if (flat[static_cast<size_t>(data)].kind == DataKind::Binary)
                    found.push_back(flat[static_cast<size_t>(data)].bytes);
                return true;
            });
        }
    }
    core.SetRunning(0);
    return found;
}

// Where each value lies in the file in one piece (values split over pages are left out).
std::vector<std::pair<size_t, size_t>> ValuePlaces(const FileBytes& file, const std::vector<Bytes>& values)
{
    std::vector<std::pair<size_t, size_t>> places;
    for (const Bytes& value : values) {
        const auto at = std::search(file.begin(), file.end(), value.begin(), value.end());
        if (at != file.end())
            places.emplace_back(static_cast<size_t>(at - file.begin()), value.size());
    }
    return places;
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
            StoredFilesResult extract;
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
                extract = ExtractAndCheck(core, saveFolder / "files", copy.bytes.size());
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
            // Damaged values are written as far as they read; only a stopped run ends early.
            EXPECT_TRUE(extract.ok || report.budgetExceeded) << extract.error;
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

// Copies of `original` with one byte of the stored value set to 00h, FFh or its complement in
// turn, each byte of `bytes` (file offsets), each copy scanned and extracted to an end.
size_t SweepStoredBytes(const FileBytes& original, const std::vector<size_t>& bytes, const std::string& what)
{
    const CTempFolder folder("pagelens-sweep", CTempFolder::Place::Memory);
    size_t runs = 0;
    for (const size_t at : bytes) {
        for (const int value : {0x00, 0xFF, -1}) {
            FileBytes damaged = original;
            damaged[at] = static_cast<unsigned char>(value < 0 ? ~original[at] : value);
            if (damaged[at] == original[at])
                continue;
            SCOPED_TRACE(what + ", byte " + std::to_string(at) + " = " + std::to_string(damaged[at]));
            const std::string path = WriteTempFile(damaged);
            ScanSessionOptions options;
            options.showDeletedRecords = true;
            CScanSession session(path, options);
            EXPECT_TRUE(session.accepted);
            if (session.accepted) {
                const StoredFilesResult result = ExtractAndCheck(session.core, folder / "files", damaged.size());
                EXPECT_TRUE(result.ok) << result.error;
            }
            std::filesystem::remove(path);
            ++runs;
        }
    }
    return runs;
}

// The files an extraction of `file` writes (the manifest left out), sorted.
std::vector<Bytes> ExtractedContents(const FileBytes& file)
{
    const CTempFolder folder("pagelens-sweep", CTempFolder::Place::Memory);
    const std::string path = WriteTempFile(file);
    std::vector<Bytes> contents;
    {
        CScanSession session(path);
        EXPECT_TRUE(session.accepted);
        StoredFilesRequest request;
        request.folder = folder.Path();
        EXPECT_TRUE(ExtractStoredFiles(session.core, request, [](const std::u16string&) {}).ok);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path()))
            if (entry.is_regular_file() && entry.path().filename() != "manifest.csv")
                contents.push_back(ReadWholeFile(entry.path().string()));
    }
    std::filesystem::remove(path);
    std::sort(contents.begin(), contents.end());
    return contents;
}

// Every byte of the attachments of complexDataTestV2007 (each FileData value lies in one
// piece, in the row of its flat table).
TEST(CorruptionSweepStoredObjects, DamagedAttachmentsExtractToAnEnd)
{
    const std::string path = TestDataPath("complexDataTestV2007.accdb");
    const FileBytes original = ReadWholeFile(path);
    std::vector<Bytes> values;
    {
        CScanSession session(path);
        ASSERT_TRUE(session.accepted);
        values = StoredValues(session.core, true, false);
    }
    const std::vector<std::pair<size_t, size_t>> places = ValuePlaces(original, values);
    ASSERT_GE(places.size(), 3u);
    std::vector<size_t> bytes;
    for (const auto& [offset, size] : places)
        for (size_t i = 0; i < std::min<size_t>(size, 96); ++i)
            bytes.push_back(offset + i);
    EXPECT_GT(SweepStoredBytes(original, bytes, "attachment"), 500u);
}

// The OLE value of MSP_PROJECTS in test2V2000 (an embedded Word document, 22 970 bytes in a
// chain of long-value pages) as it is, and with other objects written over its first piece:
// the extracted file is the one the object holds, and every byte of the object's headers,
// damaged, extracts to an end.
class CorruptionSweepOle : public ::testing::TestWithParam<int> {};

TEST_P(CorruptionSweepOle, DamagedObjectsExtractToAnEnd)
{
    const std::string path = TestDataPath("test2V2000.mdb");
    const FileBytes original = ReadWholeFile(path);
    std::vector<Bytes> values;
    {
        CScanSession session(path);
        ASSERT_TRUE(session.accepted);
        values = StoredValues(session.core, false, true);
    }
    ASSERT_EQ(values.size(), 1u);
    const Bytes& value = values[0];
    ASSERT_EQ(value.size(), 22970u);
    // The first piece: the value's first 4 000 bytes lie together in the file.
    const auto found = std::search(original.begin(), original.end(), value.begin(), value.begin() + 4000);
    ASSERT_NE(found, original.end());
    const size_t piece = static_cast<size_t>(found - original.begin());

    FileBytes file = original;
    Bytes prefix;
    Bytes expected;
    switch (GetParam()) {
    case 0: {
        // The Word document as stored, decoded by hand: the OLE header (its size at bytes 2-3),
        // then the OLE1 object: version, format, class "Word.Document.8" (u32 length 16),
        // empty topic and item, u32 data length and the document.
        const size_t ole1 = value[2] | (value[3] << 8);
        const size_t data = ole1 + 4 + 4 + 4 + 16 + 4 + 4;
        const size_t length = ReadU32(value.data() + data);
        expected.assign(value.begin() + static_cast<std::ptrdiff_t>(data + 4),
                        value.begin() + static_cast<std::ptrdiff_t>(data + 4 + length));
        // The headers and the compound file's own header fields (its first 160 bytes).
        prefix.assign(value.begin(), value.begin() + static_cast<std::ptrdiff_t>(data + 4 + 160));
        break;
    }
    case 1:
        expected = TinyBmp();
        prefix = OleValue("Paint.Picture", Ole1("PBrush", expected));
        break;
    case 2:
        expected = Of("a file in a package");
        prefix = OleValue("Package", Ole1("Package", PackageData("notes.txt", "C:\\notes.txt", expected)));
        break;
    case 3:
        expected = Of("%PDF-1.4 a report");
        prefix = OleValue("AcroExch.Document.7", Ole1("AcroExch.Document.7", expected));
        break;
    default: {
        // Unknown data with a DIB presentation: the bitmap less its 14-byte file header.
        expected = TinyBmp();
        Bytes presentation;
        PutU32(presentation, 0x0501);
        PutU32(presentation, 5);
        PutPrefixed(presentation, "DIB");
        PutU32(presentation, 2);
        PutU32(presentation, 1);
        PutU32(presentation, static_cast<uint32_t>(expected.size() - 14));
        presentation.insert(presentation.end(), expected.begin() + 14, expected.end());
        prefix = OleValue("Unknown.Thing", Ole1("Unknown.Thing", Of("opaque"), presentation));
        break;
    }
    }
    // The object's bytes over the value's first piece; what follows them is left as it was.
    std::copy(prefix.begin(), prefix.end(), file.begin() + static_cast<std::ptrdiff_t>(piece));
    EXPECT_EQ(ExtractedContents(file), std::vector<Bytes>{expected});

    std::vector<size_t> bytes;
    for (size_t i = 0; i < prefix.size(); ++i)
        bytes.push_back(piece + i);
    EXPECT_GT(SweepStoredBytes(file, bytes, "OLE object " + std::to_string(GetParam())), 150u);
}

INSTANTIATE_TEST_SUITE_P(Objects, CorruptionSweepOle, ::testing::Range(0, 5));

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
