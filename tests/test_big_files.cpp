// Files beyond 2 GiB and 4 GiB (damaged or concatenated copies): the page scan, the table
// listing, the record grid and long values at file offsets that no 32-bit number holds. The
// files are sparse: only the pages put into them take disk space, the rest is a hole that
// reads as zeros, so a file of more than 4 GiB costs a few hundred kilobytes.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

#include "tests/support/ExpectedGrids.h"
#include "reader/Mdb3_Info.h"
#include "reader/Mdb_Info.h"
#include "tests/support/ScanHarness.h"
#include "tests/support/ScanSession.h"
#include "tests/support/TestData.h"
#include "reader/TextUtil.h"

namespace {

constexpr uint64_t kTwoGiB = uint64_t{1} << 31;
constexpr uint64_t kFourGiB = uint64_t{1} << 32;

// A temporary file of a given length that stores only the bytes written into it.
class CSparseFile {
public:
    explicit CSparseFile(uint64_t length) : m_strPath(WriteTempFile({}))
    {
        if (::truncate(m_strPath.c_str(), static_cast<off_t>(length)) != 0)
            throw std::runtime_error("cannot size " + m_strPath);
    }
    const std::string& Path() const { return m_strPath; }
    void Put(uint64_t offset, const uint8_t* bytes, size_t count) const
    {
        const int fd = ::open(m_strPath.c_str(), O_WRONLY | O_CLOEXEC);
        const bool ok = fd >= 0 && ::pwrite(fd, bytes, count, static_cast<off_t>(offset)) == static_cast<ssize_t>(count);
        if (fd >= 0)
            ::close(fd);
        if (!ok)
            throw std::runtime_error("cannot write " + m_strPath);
    }
    void Put(uint64_t offset, const std::vector<uint8_t>& bytes) const { Put(offset, bytes.data(), bytes.size()); }

private:
    std::string m_strPath;
};

uint32_t U32(const uint8_t* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void PutU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void PutU24(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 3; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t PageSizeOf(const std::vector<uint8_t>& file)
{
    // Header byte 20: 0 for Jet 3 (2048-byte pages), Jet 4 and later 4096.
    return file.size() > 20 && file[20] == 0 ? 2048 : 4096;
}

// Compares a loaded grid with an independent reader's CSV (headings first).
void ExpectGrid(const RecordGrid& actual, const Grid& expected)
{
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(actual.headings.size(), expected[0].size());
    for (size_t c = 0; c < actual.headings.size(); ++c)
        EXPECT_EQ(U16ToUtf8(actual.headings[c]), U16ToUtf8(expected[0][c]));
    ASSERT_EQ(actual.rows.size() + 1, expected.size());
    for (size_t r = 0; r < actual.rows.size(); ++r)
        EXPECT_TRUE(RowMatches(actual.rows[r], expected[r + 1])) << "row " << r;
}

std::map<std::u16string, std::string> ExpectedTables(const std::string& baseName)
{
    return ExpectedTablesOf(ReadIndex(TestDataPath("expected")), baseName);
}

}  // namespace

// A real file followed by gigabytes that were never written (a copy cut short or padded by a
// damaged disk): Standard Mode lists its tables and loads them as from the file alone.
TEST(BigFiles, StandardModeReadsACopyWithAHugeTail)
{
    struct Case {
        const char* file;
        uint64_t length;  // of the padded copy
    };
    const Case cases[] = {
        {"test2V2000.mdb", kTwoGiB + 3 * 4096},
        {"test2V2000.mdb", kFourGiB + 5 * 4096},
        {"testV1997.mdb", kFourGiB + 7 * 2048},
        {"testV2007.accdb", kFourGiB + 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " padded to " + std::to_string(c.length));
        const std::vector<uint8_t> original = ReadWholeFile(TestDataPath(c.file));
        ASSERT_FALSE(original.empty());
        const CSparseFile padded(c.length);
        padded.Put(0, original);

        CScanSession session;
        ASSERT_TRUE(session.Run(padded.Path()));
        ASSERT_TRUE(session.core.Reader());
        EXPECT_EQ(session.core.Reader()->m_nFileLength, c.length);
        EXPECT_EQ(session.core.Reader()->m_nPageCount, c.length / PageSizeOf(original));
        const auto tables = ExpectedTables(c.file);
        ASSERT_FALSE(tables.empty());
        for (const auto& [name, csv] : tables) {
            SCOPED_TRACE(U16ToUtf8(name));
            const TreeItem item = session.FindTable(name);
            ASSERT_NE(item, TREE_ROOT);
            ExpectGrid(session.LoadTable(item), ReadCsv(csv));
        }
    }
}

// The pages of a hole are empty pages that the scan takes without reading them: a copy padded
// with 4 GiB that were never written costs the scan no more reads than the file alone.
TEST(BigFiles, ScanDoesNotReadTheHolesOfASparseFile)
{
    for (const char* name : {"test2V2000.mdb", "testV1997.mdb"}) {
        SCOPED_TRACE(name);
        const std::string path = TestDataPath(name);
        const std::vector<uint8_t> original = ReadWholeFile(path);
        const CSparseFile padded(kFourGiB + original.size());
        padded.Put(0, original);
        ScanRunOptions options;
        const ScanRunReport alone = RunWholeScan(path, options);
        const ScanRunReport withHole = RunWholeScan(padded.Path(), options);
        ASSERT_TRUE(alone.accepted);
        ASSERT_TRUE(withHole.accepted);
        EXPECT_EQ(withHole.pageCount, (kFourGiB + original.size()) / PageSizeOf(original));
        // At most the one page past the stored ones, where the hole begins, is read besides.
        EXPECT_LE(withHole.scanReads, alone.scanReads + 1);
        EXPECT_EQ(withHole.tableItems, alone.tableItems);
        EXPECT_EQ(withHole.linesLoaded, alone.linesLoaded);
    }
}

// A table whose definition lies just beyond 2 GiB and whose data pages and usage map lie
// beyond 4 GiB, as in two copies of a database run together: Advanced Mode finds it by the
// page scan, names it after its page and loads its rows through the usage map.
TEST(BigFiles, AdvancedModeFindsATableBeyondTwoAndFourGiB)
{
    struct Case {
        const char* file;
        const char* table;
        std::vector<uint32_t> definition;  // the table's chain of definition pages
        std::vector<uint32_t> data;        // its data pages
        uint32_t usageMap;                 // the data page holding its inline usage map
    };
    // Page numbers read from the files' pages: a definition page links to the next one at
    // offset 4, the data pages name the first one at offset 4, and the first one names the
    // usage map at offset 55 (Jet 3: 35).
    const Case cases[] = {
        {"test2V2000.mdb", "MSP_PROJECTS", {15, 19}, {60}, 16},
        {"testV1997.mdb", "Table1", {29}, {31}, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<uint8_t> original = ReadWholeFile(TestDataPath(c.file));
        ASSERT_FALSE(original.empty());
        const uint32_t pageSize = PageSizeOf(original);
        const auto page = [&](uint32_t n) {
            return std::vector<uint8_t>(original.begin() + static_cast<std::ptrdiff_t>(n) * pageSize,
                                        original.begin() + static_cast<std::ptrdiff_t>(n + 1) * pageSize);
        };
        // The copy's definition moves past 2 GiB, its data and map pages past 4 GiB.
        const uint32_t definitionShift = static_cast<uint32_t>(kTwoGiB / pageSize);
        const uint32_t dataShift = static_cast<uint32_t>(kFourGiB / pageSize);
        const uint32_t definition = c.definition.front() + definitionShift;
        const CSparseFile file(static_cast<uint64_t>(c.data.back() + dataShift + 2) * pageSize);
        file.Put(0, original);

        const size_t mapAt = pageSize == 2048 ? 35 : 55;
        uint8_t mapRow = 0;
        for (size_t i = 0; i < c.definition.size(); ++i) {
            std::vector<uint8_t> def = page(c.definition[i]);
            const uint32_t next = i + 1 < c.definition.size() ? c.definition[i + 1] : 0;
            ASSERT_EQ(U32(&def[4]), next);
            PutU32(&def[4], next == 0 ? 0 : next + definitionShift);
            if (i == 0) {
                ASSERT_EQ(def[mapAt + 1] | (def[mapAt + 2] << 8) | (def[mapAt + 3] << 16), static_cast<int>(c.usageMap));
                PutU24(&def[mapAt + 1], c.usageMap + dataShift);
                mapRow = def[mapAt];
            }
            file.Put(static_cast<uint64_t>(c.definition[i] + definitionShift) * pageSize, def);
        }

        // The inline map row: kind 0, the u32 first page, then one bit per page from there.
        std::vector<uint8_t> map = page(c.usageMap);
        const size_t slots = pageSize == 2048 ? 10 : 14;
        const size_t rowStart = (map[slots + 2 * mapRow] | (map[slots + 2 * mapRow + 1] << 8)) & 0x1FFF;
        ASSERT_EQ(map[rowStart], 0) << "an inline map";
        PutU32(&map[rowStart + 1], U32(&map[rowStart + 1]) + dataShift);
        file.Put(static_cast<uint64_t>(c.usageMap + dataShift) * pageSize, map);

        for (uint32_t n : c.data) {
            std::vector<uint8_t> data = page(n);
            ASSERT_EQ(U32(&data[4]), c.definition.front());
            PutU32(&data[4], definition);
            file.Put(static_cast<uint64_t>(n + dataShift) * pageSize, data);
        }

        ScanSessionOptions options;
        options.modeIndex = 1;
        {
            CScanSession session;  // holds the file until the end of the block
            ASSERT_TRUE(session.Run(file.Path(), options));
            const Grid expected = ReadCsv(ExpectedTables(c.file).at(Utf8ToU16(c.table)));
            for (uint32_t at : {c.definition.front(), definition}) {
                SCOPED_TRACE(at);
                const TreeItem item = session.FindTable(u"Table " + Utf8ToU16(std::to_string(at)));
                ASSERT_NE(item, TREE_ROOT);
                ExpectGrid(session.LoadTable(item), expected);
            }
        }

        // With deleted records shown, the Status column tells the copy's rows apart from rows
        // that its usage map (also moved) does not count: there are none.
        CScanSession shown;
        options.showDeletedRecords = true;
        ASSERT_TRUE(shown.Run(file.Path(), options));
        const RecordGrid grid = shown.LoadTable(shown.FindTable(u"Table " + Utf8ToU16(std::to_string(definition))));
        ASSERT_FALSE(grid.rows.empty());
        for (const auto& row : grid.rows)
            EXPECT_NE(row.back(), u"Orphaned Record");
    }
}

// Long values on pages beyond 4 GiB: a memo on one page and an OLE object chained over pages
// on both sides of that line. Their references hold three-byte page numbers.
TEST(BigFiles, LongValuesBeyondFourGiB)
{
    for (const int generation : {3, 4}) {
        SCOPED_TRACE(generation);
        const uint32_t pageSize = generation == 3 ? 2048 : 4096;
        const uint32_t beyond = static_cast<uint32_t>(kFourGiB / pageSize) + 3;
        const uint32_t below = static_cast<uint32_t>(kFourGiB / pageSize) - 2;
        const CSparseFile file(static_cast<uint64_t>(beyond + 1) * pageSize);
        const size_t countAt = generation == 3 ? 8 : 12;

        // One long-value page: its rows from the page end downwards.
        const auto put = [&](uint32_t at, const std::vector<std::vector<uint8_t>>& rows) {
            std::vector<uint8_t> p(pageSize, 0);
            p[0] = 1;
            p[1] = 1;
            p[countAt] = static_cast<uint8_t>(rows.size());
            size_t end = pageSize;
            for (size_t i = 0; i < rows.size(); ++i) {
                const size_t start = end - rows[i].size();
                std::copy(rows[i].begin(), rows[i].end(), p.begin() + static_cast<std::ptrdiff_t>(start));
                p[countAt + 2 + 2 * i] = static_cast<uint8_t>(start);
                p[countAt + 3 + 2 * i] = static_cast<uint8_t>(start >> 8);
                end = start;
            }
            file.Put(static_cast<uint64_t>(at) * pageSize, p);
        };
        // The memo "big" (one byte a character in Jet 3, UTF-16 after the FF FE mark of a
        // compressed Jet 4 text) in row 1 of the page beyond 4 GiB; row 0 is the OLE object's
        // last piece "6789" (link 0), whose first piece "012345" lies below 4 GiB.
        const std::vector<uint8_t> memo = generation == 3 ? std::vector<uint8_t>{'b', 'i', 'g'}
                                                          : std::vector<uint8_t>{0xFF, 0xFE, 'b', 'i', 'g'};
        put(beyond, {{0, 0, 0, 0, '6', '7', '8', '9'}, memo});
        std::vector<uint8_t> first{0, 0, 0, 0, '0', '1', '2', '3', '4', '5'};
        PutU24(&first[1], beyond);
        put(below, {first});

        // Page 1 holds the two references: length, kind/flags, row, page (three bytes).
        std::vector<uint8_t> refs(pageSize, 0);
        refs[0] = 1;
        refs[1] = 1;
        const uint8_t memoRef[12] = {static_cast<uint8_t>(memo.size()), 0, 0, 0x40, 1};
        std::memcpy(&refs[100], memoRef, sizeof memoRef);
        PutU24(&refs[105], beyond);
        const uint8_t oleRef[12] = {10, 0, 0, 0, 0};
        std::memcpy(&refs[200], oleRef, sizeof oleRef);
        PutU24(&refs[205], below);
        file.Put(pageSize, refs);

        std::unique_ptr<MdbParent> reader;
        if (generation == 3)
            reader = std::make_unique<Mdb3_Info>();
        else
            reader = std::make_unique<Mdb_Info>();
        ASSERT_TRUE(reader->OpenFile(file.Path()));
        for (uint8_t type : {COL_MEMO, COL_OLE}) {
            ColumnDef column;
            column.jet3 = generation == 3;
            column.entry[0] = type;
            reader->Columns().push_back(column);
        }
        RowCells cells(2);
        cells[0].TakeBytes(&refs[100], 12);
        cells[0].length = 12;
        cells[0].pageOffset = 100;
        EXPECT_EQ(reader->FormatValue(0, cells, 1, FORMAT_DISPLAY), u"big");

        cells[1].TakeBytes(&refs[200], 12);
        cells[1].length = 12;
        cells[1].pageOffset = 200;
        ASSERT_TRUE(reader->ReadLongBinary(1, cells, 1));
        ASSERT_EQ(cells[1].length, 10);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(cells[1].data.get()), 10), "0123456789");
    }
}

// A Jet 4 memo chained over pages on both sides of page 65536 (256 MiB into the file) and of
// 4 GiB. Each piece but the last fills its page as Access writes one: a single row from page
// offset 20 to the page end, beginning with the 4-byte link (row slot, 3-byte page number).
// The page's word at offset 21 is thus only the low 16 bits of the next page: 70000 would be
// page 4464, which holds a decoy piece here.
TEST(BigFiles, MemoChainCrossesPage65536)
{
    constexpr uint32_t kPageSize = 4096;
    constexpr uint32_t kFirst = 2;
    constexpr uint32_t kSecond = 70000;
    constexpr uint32_t kDecoy = kSecond & 0xFFFF;
    const uint32_t third = static_cast<uint32_t>(kFourGiB / kPageSize) + 5;
    const CSparseFile file(static_cast<uint64_t>(third + 1) * kPageSize);

    // A long-value page whose one row starts at `start` and runs to the page end.
    const auto put = [&](uint32_t at, uint32_t next, const std::u16string& text, size_t start) {
        std::vector<uint8_t> p(kPageSize, 0);
        p[0] = 1;
        p[1] = 1;
        p[12] = 1;  // one row
        p[14] = static_cast<uint8_t>(start);
        p[15] = static_cast<uint8_t>(start >> 8);
        PutU24(&p[start + 1], next);  // p[start]: the next piece's row slot, 0
        for (size_t i = 0; i < text.size(); ++i) {
            p[start + 4 + 2 * i] = static_cast<uint8_t>(text[i]);
            p[start + 4 + 2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
        }
        ASSERT_EQ(start + 4 + 2 * text.size(), kPageSize);
        file.Put(static_cast<uint64_t>(at) * kPageSize, p);
    };
    // A full piece holds (4096 - 20 - 4) / 2 = 2036 characters.
    const std::u16string one(2036, u'a');
    const std::u16string two = std::u16string(2035, u'b') + u'c';
    const std::u16string three = u"end";
    put(kFirst, kSecond, one, 20);
    put(kSecond, third, two, 20);
    put(third, 0, three, kPageSize - 4 - 2 * three.size());
    put(kDecoy, 0, u"decoy", kPageSize - 4 - 10);

    std::vector<uint8_t> refs(kPageSize, 0);
    refs[0] = 1;
    refs[1] = 1;
    const uint32_t length = 2 * static_cast<uint32_t>(one.size() + two.size() + three.size());
    const uint8_t reference[12] = {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8), 0, 0, 0};
    std::memcpy(&refs[100], reference, sizeof reference);
    PutU24(&refs[105], kFirst);
    file.Put(kPageSize, refs);

    Mdb_Info reader;
    ASSERT_TRUE(reader.OpenFile(file.Path()));
    ColumnDef memo;
    memo.entry[0] = COL_MEMO;
    reader.Columns().push_back(memo);
    RowCells cells(1);
    cells[0].TakeBytes(&refs[100], 12);
    cells[0].length = 12;
    cells[0].pageOffset = 100;
    EXPECT_EQ(reader.FormatValue(0, cells, 1, FORMAT_DISPLAY), one + two + three);
}
