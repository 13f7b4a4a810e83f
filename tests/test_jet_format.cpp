// The format table of each generation, the row locator of a data page's row-offset table and
// the long-value reference: on the bundled files and on synthetic pages built here.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "reader/CatalogColumns.h"
#include "reader/JetFormat.h"
#include "reader/LongValueRef.h"
#include "reader/ReaderTypes.h"
#include "reader/RowLocator.h"
#include "tests/support/TableImages.h"
#include "tests/support/TestData.h"

namespace {

uint16_t U16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t U32(const uint8_t* p)
{
    return static_cast<uint32_t>(U16(p)) | (static_cast<uint32_t>(U16(p + 2)) << 16);
}

}  // namespace

// The object catalog (MSysObjects, defined on page 2) has the same 17 columns in every file
// of both generations: Id, ParentId and Flags (Long), Type (Integer), DateCreate and
// DateUpdate (Date/Time), Owner and RmtInfoShort (Binary), Name and ForeignName (Text),
// Database and Connect (Memo), RmtInfoLong, Lv, LvProp, LvModule and LvExtra (OLE). Read
// through the table of each file's generation, every bundled file's definition of it gives
// those types, the column numbers 0 to 16, the fixed lengths of the numbers and dates back to
// back in the fixed area, a usage map on a data page, and a first data page whose rows lie
// back to back from the page end down.
TEST(JetFormat, ObjectCatalogOfEveryBundledFile)
{
    const std::vector<uint8_t> kTypes = {COL_LONG,   COL_LONG,   COL_LONG,   COL_INTEGER, COL_DATETIME, COL_DATETIME,
                                         COL_BINARY, COL_BINARY, COL_TEXT,   COL_TEXT,    COL_MEMO,     COL_MEMO,
                                         COL_OLE,    COL_OLE,    COL_OLE,    COL_OLE,     COL_OLE};
    size_t files = 0;
    for (const std::string& name : BundledDatabaseFiles()) {
        SCOPED_TRACE(name);
        const std::vector<unsigned char> bytes = ReadWholeFile(TestDataPath(name));
        ASSERT_GT(bytes.size(), 21u);
        const JetFormat& format = JetFormatOf(bytes[20] == 0 ? 3 : 4);
        ASSERT_GE(bytes.size(), 4 * static_cast<size_t>(format.pageSize));
        const uint8_t* definition = bytes.data() + kObjectCatalogPage * format.pageSize;
        ASSERT_EQ(PageTypeOf(definition), PageType::TableDefinition);

        ASSERT_EQ(U16(definition + format.tdefColumnCountAt), kTypes.size());
        const uint32_t realIndexes = U32(definition + format.tdefRealIndexCountAt);
        const uint8_t* entry = definition + format.tdefRealIndexesAt + format.realIndexEntrySize * realIndexes;
        std::vector<uint8_t> types;
        std::vector<uint16_t> numbers;
        std::vector<std::pair<uint16_t, uint16_t>> fixedPlaces;  // offset, length
        for (size_t i = 0; i < kTypes.size(); ++i, entry += format.column.size) {
            ColumnDef column;
            column.jet3 = format.generation == 3;
            std::copy(entry, entry + format.column.size, column.entry.begin());
            types.push_back(column.TypeCode());
            const bool number = column.TypeCode() == COL_LONG || column.TypeCode() == COL_INTEGER ||
                                column.TypeCode() == COL_DATETIME;
            EXPECT_EQ(column.IsFixed(), number) << i;
            if (number) {
                EXPECT_EQ(column.Length(), column.TypeCode() == COL_INTEGER ? 2 : column.TypeCode() == COL_LONG ? 4 : 8);
                fixedPlaces.emplace_back(column.FixedOffset(), column.Length());
            }
            numbers.push_back(column.ColumnNumber());
        }
        // The column numbers are 0 to 16, each once; the fixed-length values lie back to back
        // from the start of the fixed area.
        std::sort(numbers.begin(), numbers.end());
        for (size_t i = 0; i < numbers.size(); ++i)
            EXPECT_EQ(numbers[i], i);
        std::sort(fixedPlaces.begin(), fixedPlaces.end());
        uint16_t fixedEnd = 0;
        for (const auto& [offset, length] : fixedPlaces) {
            EXPECT_EQ(offset, fixedEnd);
            fixedEnd = static_cast<uint16_t>(offset + length);
        }
        std::vector<uint8_t> expected = kTypes;
        std::sort(types.begin(), types.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(types, expected);

        const uint32_t mapPage = U32(definition + format.tdefUsageMapAt + 1) & 0xFFFFFF;
        ASSERT_LT(mapPage, bytes.size() / format.pageSize);
        EXPECT_EQ(PageTypeOf(bytes.data() + mapPage * format.pageSize), PageType::Data);

        // The catalog's first data page.
        const uint8_t* page = nullptr;
        for (size_t p = 3; p < bytes.size() / format.pageSize && page == nullptr; ++p) {
            const uint8_t* candidate = bytes.data() + p * format.pageSize;
            if (PageTypeOf(candidate) == PageType::Data && U32(candidate + kPageOwnerAt) == kObjectCatalogPage)
                page = candidate;
        }
        ASSERT_NE(page, nullptr);
        const uint16_t rows = PageRowCount(format, page);
        ASSERT_GT(rows, 0);
        uint32_t end = format.pageSize;
        for (int slot = 0; slot < rows; ++slot) {
            RowLocation row;
            ASSERT_EQ(LocateRow(format, page, slot, row), RowRefusal::None) << slot;
            if (row.Deleted() && row.start == row.end)
                continue;  // a deleted row whose bytes were given back
            EXPECT_EQ(row.end, end) << slot;
            EXPECT_LT(row.start, row.end) << slot;
            end = row.start;
        }
        ++files;
    }
    EXPECT_GE(files, 18u);
}

namespace {

struct LocatorCase {
    const char* what;
    // Changes the page of three rows of 10, 20 and 30 bytes (from the page end down); gets the
    // page, its format.
    std::function<void(uint8_t*, const JetFormat&)> damage;
    // The slot read; kSlotPastPage: the first slot whose entry would lie past the page end.
    int slot;
    RowRefusal refusal;
    // Where a located row lies, as distances from the page end.
    uint32_t startBeforeEnd = 0;
    uint32_t endBeforeEnd = 0;
};

constexpr int kSlotPastPage = 1 << 20;

void SetU16(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void SetEntry(uint8_t* page, const JetFormat& format, int slot, uint32_t entry)
{
    SetU16(page + format.rowOffsetsAt + 2 * slot, entry);
}

}  // namespace

// An entry's offset is every bit below the flags (C000h) and at most the page size: 13 bits in
// Jet 4, 12 in Jet 3. A row ends where the slot before it begins, slot 0's at the page end.
TEST(RowLocator, SlotsOfASyntheticPage)
{
    const auto none = [](uint8_t*, const JetFormat&) {};
    const std::vector<LocatorCase> cases = {
        {"slot 0 ends at the page end", none, 0, RowRefusal::None, 10, 0},
        {"a row ends where the slot before it begins", none, 2, RowRefusal::None, 60, 30},
        {"flags of the slot before stay out of the end",
         [](uint8_t* p, const JetFormat& f) { SetEntry(p, f, 1, ROW_DELETED | (f.pageSize - 30)); }, 2,
         RowRefusal::None, 60, 30},
        {"a deleted row left empty at the page end (D000h, C800h)",
         [](uint8_t* p, const JetFormat& f) { SetEntry(p, f, 0, ROW_DELETED | f.pageSize); }, 0, RowRefusal::None, 0,
         0},
        {"a negative slot", none, -1, RowRefusal::NoSuchSlot},
        {"the slot at the row count", none, 3, RowRefusal::NoSuchSlot},
        {"an entry past the page end for a damaged count",
         [](uint8_t* p, const JetFormat& f) { SetU16(p + f.rowCountAt, 0xFFFF); }, kSlotPastPage,
         RowRefusal::EntryOffPage},
        {"an offset past the page",
         [](uint8_t* p, const JetFormat& f) { SetEntry(p, f, 0, f.pageSize + 1); }, 0, RowRefusal::StartOffPage},
        {"a bit between the offset and the flags",
         [](uint8_t* p, const JetFormat& f) { SetEntry(p, f, 0, 0x1000 | (f.pageSize - 10)); }, 0,
         RowRefusal::StartOffPage},
        {"the slot before ends past the page",
         [](uint8_t* p, const JetFormat& f) { SetEntry(p, f, 0, f.pageSize + 2); }, 1, RowRefusal::EndOffPage},
        {"an offset inside the row-offset table",
         [](uint8_t* p, const JetFormat& f) { SetEntry(p, f, 2, f.rowOffsetsAt + 4); }, 2, RowRefusal::StartInHeader},
        {"an entry of zero", [](uint8_t* p, const JetFormat& f) { SetEntry(p, f, 1, 0); }, 1,
         RowRefusal::StartInHeader},
        {"a row that would end before it begins",
         [](uint8_t* p, const JetFormat& f) { SetEntry(p, f, 1, f.pageSize - 5); }, 1, RowRefusal::EndBeforeStart},
    };
    for (int generation : {3, 4}) {
        const JetFormat& format = JetFormatOf(generation);
        for (const LocatorCase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", Jet " + std::to_string(generation));
            CJetImage image(generation, 2);
            image.PlaceDataPage(1, 2, {Bytes(10, 0xA1), Bytes(20, 0xA2), Bytes(30, 0xA3)});
            uint8_t* page = image.Page(1);
            c.damage(page, format);
            const int slot =
                c.slot == kSlotPastPage ? static_cast<int>((format.pageSize - format.rowOffsetsAt) / 2) : c.slot;
            RowLocation row;
            ASSERT_EQ(LocateRow(format, page, slot, row), c.refusal);
            if (c.refusal == RowRefusal::None) {
                EXPECT_EQ(row.start, format.pageSize - c.startBeforeEnd);
                EXPECT_EQ(row.end, format.pageSize - c.endBeforeEnd);
            }
        }
    }
}

namespace {

struct ReferenceCase {
    const char* what;
    std::vector<uint8_t> bytes;  // placed at offset 100 of a page
    int64_t at;                  // where the reference is read
    LongValueRefusal refusal;
    uint32_t length;
    uint8_t kind;
    uint8_t row;
    uint32_t page;
};

}  // namespace

// The 12-byte reference: a 3-byte length, the kind byte, the row and a 3-byte page.
TEST(LongValueRef, ReferencesAndLinks)
{
    constexpr uint32_t kPage = 4096;
    const std::vector<ReferenceCase> cases = {
        {"inline", {4, 0, 0, LVAL_INLINE, 0, 0, 0, 0}, 100, LongValueRefusal::None, 4, LVAL_INLINE, 0, 0},
        {"one row of another page", {12, 0, 0, LVAL_SINGLE_PAGE, 1, 2, 0, 0}, 100, LongValueRefusal::None, 12,
         LVAL_SINGLE_PAGE, 1, 2},
        // 012710h bytes = 75536, on page 010003h = 65539: both fields take three bytes.
        {"a chain past 64 KiB and page 65535", {0x10, 0x27, 0x01, 0x00, 0, 0x03, 0x00, 0x01}, 100,
         LongValueRefusal::None, 75536, 0, 0, 65539},
        {"a reference that ends at the page end", {}, kPage - LONG_VALUE_REF_SIZE, LongValueRefusal::None, 0, 0, 0, 0},
        {"a reference that crosses the page end", {}, kPage - LONG_VALUE_REF_SIZE + 1,
         LongValueRefusal::ReferenceOffPage, 0, 0, 0, 0},
        {"a negative place", {}, -1, LongValueRefusal::ReferenceOffPage, 0, 0, 0, 0},
    };
    for (const ReferenceCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> page(kPage, 0);
        std::copy(c.bytes.begin(), c.bytes.end(), page.begin() + 100);
        LongValueRef ref;
        ASSERT_EQ(ReadLongValueRef(page.data(), kPage, c.at, ref), c.refusal);
        if (c.refusal != LongValueRefusal::None)
            continue;
        EXPECT_EQ(ref.length, c.length);
        EXPECT_EQ(ref.kind, c.kind);
        EXPECT_EQ(ref.row, c.row);
        EXPECT_EQ(ref.page, c.page);
    }

    const uint8_t piece[] = {0x02, 0x03, 0x00, 0x01, 'x'};
    const LongValueLink link = ReadLongValueLink(piece);
    EXPECT_EQ(link.row, 2);
    EXPECT_EQ(link.page, 65539u);
}
