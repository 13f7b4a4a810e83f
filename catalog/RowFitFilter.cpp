// Which rows of a table load are records of the table (RowFitFilter.h).

#include "catalog/RowFitFilter.h"

#include "catalog/ListingText.h"

CRowFitFilter::CRowFitFilter(MdbParent& reader, int32_t table) : m_reader(reader)
{
    // The map is kept for the table asked last; the row walk asks for the same one.
    m_bStampOnly = !reader.UsageMapOf(table).IsKnown();
}

bool CRowFitFilter::Admit(int32_t page, int slot, bool deleted, bool& orphaned, bool includeDeleted)
{
    if (m_bStampOnly) {
        if (page != m_nPage) {
            m_nPage = page;
            m_bForeignPage = PageMostlyFails();
        }
        if (m_bForeignPage) {
            if (!Fits(slot)) {
                ++m_counts[ForeignPage];
                return false;
            }
            orphaned = true;
            return includeDeleted;
        }
    }
    if (!deleted && !orphaned)
        return true;
    if (!includeDeleted)
        return false;
    if (Fits(slot))
        return true;
    ++m_counts[orphaned ? OutsidePageList : MarkedDeleted];
    return false;
}

bool CRowFitFilter::Fits(int slot)
{
    RowPlace place;
    return !m_reader.FindRowPlace(slot, place) || m_reader.FitRow(place) == RowFit::Fits;
}

bool CRowFitFilter::PageMostlyFails()
{
    uint32_t fit = 0;
    uint32_t unfit = 0;
    const int rows = m_reader.m_nPageRows;
    for (int slot = 0; slot < rows; ++slot) {
        // The live rows tell: the deleted rows of a page of the table may be mostly bytes
        // that later rows took, and they are judged one by one anyway.
        RowPlace place;
        if (!m_reader.FindRowPlace(slot, place) || place.deleted)
            continue;
        if (m_reader.FitRow(place) == RowFit::Fits)
            ++fit;
        else
            ++unfit;
    }
    return unfit > fit;
}

std::u16string CRowFitFilter::LogLine(const std::u16string& table) const
{
    static constexpr std::array<const char16_t*, kKindCount> kWhere = {
        u" on pages outside the table's page list",
        u" marked deleted",
        u" on pages that carry the table's number but hold rows of another shape",
    };
    size_t named = 0;
    uint64_t total = 0;
    for (const uint64_t count : m_counts) {
        named += count > 0 ? 1 : 0;
        total += count;
    }
    std::u16string parts;
    size_t written = 0;
    for (size_t kind = 0; kind < kKindCount; ++kind) {
        const uint64_t count = m_counts[kind];
        if (count == 0)
            continue;
        if (written > 0)
            parts += written + 1 == named ? u" and " : u", ";
        parts += DecimalText(static_cast<long long>(count)) + (count == 1 ? u" row" : u" rows") + kWhere[kind];
        ++written;
    }
    if (total == 0)
        return {};
    const bool one = total == 1;
    return table + u": " + parts + (one ? u" does not fit its definition and is not shown."
                                        : u" do not fit its definition and are not shown.");
}
