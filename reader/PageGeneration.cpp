// The two page formats differ in their page size and in the layout of the pages' first
// bytes, so pages read at the wrong size rarely look right:
//
//  - page 2 holds the definition of the object catalog in every database. Read at 4096
//    bytes, page 2 of a Jet 3 file is its page 4, and a Jet 3 table definition holds "VC"
//    where a Jet 4 one holds its free space (a number no larger than the page). Read at
//    2048 bytes, page 2 of a Jet 4 file is the first half of its page 1, a data page.
//  - a data page's row count and row-offset table lie at 8 and 10 in Jet 3, at 12 and 14 in
//    Jet 4; read with the other layout, the count is an offset entry or zero, and the
//    entries do not point at rows in the page.
//
// So a size is taken when page 2 is a table definition of its shape, the data pages among
// the first ones mostly have row tables that fit, and the file length is a whole number of
// pages.

#include "reader/PageGeneration.h"

#include <algorithm>
#include <vector>

#include "reader/ByteOrder.h"
#include "reader/JetFormat.h"
#include "reader/PageShape.h"
#include "reader/RowLocator.h"

namespace {

constexpr int64_t kCatalogDefinitionPage = 2;
// Data pages are sampled among this many first pages.
constexpr uint64_t kSampledPages = 64;
// Bounds that a real definition's counts keep (a table has at most 255 columns).
constexpr uint32_t kMaxColumns = 255;
constexpr uint32_t kMaxIndexes = 1000;

struct SizeEvidence {
    bool catalogDefinition = false;  // page 2 is a table definition of this format
    int fittingDataPages = 0;        // data pages with rows whose row table fits
    int misfitDataPages = 0;         // data pages whose row table does not fit
};

bool ReadPageAt(const CReadOnlyFile& file, const JetFormat& format, uint64_t page, std::vector<uint8_t>& bytes)
{
    bytes.assign(format.pageSize, 0);
    return file.ReadAt(page * format.pageSize, bytes.data(), bytes.size()) == static_cast<int64_t>(format.pageSize);
}

bool IsDefinitionOfFormat(const std::vector<uint8_t>& page, const JetFormat& format)
{
    const uint8_t* p = page.data();
    if (PageTypeOf(p) != PageType::TableDefinition || !HasDatabasePageShape(p, format.pageSize, format.generation))
        return false;
    const uint32_t columns = ReadU16(p + format.tdefColumnCountAt);
    const uint32_t indexes = ReadU32(p + format.tdefIndexCountAt);
    const uint32_t realIndexes = ReadU32(p + format.tdefRealIndexCountAt);
    return columns >= 1 && columns <= kMaxColumns && indexes <= kMaxIndexes && realIndexes <= indexes;
}

// 1 when the data page has rows and each slot locates a row in the page, -1 when a slot does
// not, 0 for a page that is no data page or has no rows (no evidence either way).
int DataPageFit(const std::vector<uint8_t>& page, const JetFormat& format)
{
    const uint8_t* p = page.data();
    if (PageTypeOf(p) != PageType::Data || !HasDatabasePageShape(p, format.pageSize, format.generation))
        return 0;
    const int rows = PageRowCount(format, p);
    if (rows == 0)
        return 0;
    for (int slot = 0; slot < rows; ++slot) {
        RowLocation row;
        if (LocateRow(format, p, slot, row) != RowRefusal::None)
            return -1;
    }
    return 1;
}

SizeEvidence Examine(const CReadOnlyFile& file, const JetFormat& format, uint64_t length)
{
    SizeEvidence evidence;
    if (length % format.pageSize != 0 || length / format.pageSize <= kCatalogDefinitionPage)
        return evidence;
    std::vector<uint8_t> page;
    evidence.catalogDefinition =
        ReadPageAt(file, format, kCatalogDefinitionPage, page) && IsDefinitionOfFormat(page, format);
    if (!evidence.catalogDefinition)
        return evidence;
    const uint64_t last = std::min<uint64_t>(length / format.pageSize - 1, kSampledPages);
    for (uint64_t p = 1; p <= last; ++p) {
        if (!ReadPageAt(file, format, p, page))
            break;
        const int fit = DataPageFit(page, format);
        if (fit > 0)
            ++evidence.fittingDataPages;
        else if (fit < 0)
            ++evidence.misfitDataPages;
    }
    return evidence;
}

// The pages have this format's shapes: the catalog's definition where it belongs, and data
// pages whose row tables fit far more often than not (a damaged page may not).
bool Shaped(const SizeEvidence& evidence)
{
    return evidence.catalogDefinition && evidence.fittingDataPages >= 4 * evidence.misfitDataPages;
}

}  // namespace

int GenerationFromPages(const CReadOnlyFile& file)
{
    const uint64_t length = file.Length();
    const SizeEvidence jet4 = Examine(file, kJet4Format, length);
    const SizeEvidence jet3 = Examine(file, kJet3Format, length);
    const bool jet4Shaped = Shaped(jet4);
    const bool jet3Shaped = Shaped(jet3);
    if (jet4Shaped && jet3Shaped)
        return jet4.fittingDataPages >= jet3.fittingDataPages ? 4 : 3;
    if (jet4Shaped)
        return 4;
    if (jet3Shaped)
        return 3;
    return 0;
}
