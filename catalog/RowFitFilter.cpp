#include "catalog/RowFitFilter.h"

#include "catalog/ListingText.h"

CRowFitFilter::CRowFitFilter(MdbParent& reader, int32_t table) : m_reader(reader)
{
    // The map is kept for the table asked last; the row walk asks for the same one.
    m_bStampOnly = !reader.UsageMapOf(table).IsKnown();
}

bool CRowFitFilter::Admit(int32_t page, RowPlace& place, bool includeDeleted)
{
    if (m_bStampOnly) {
        if (page != m_nPage) {
            m_nPage = page;
            m_bForeignPage = PageMostlyFails();
        }
        if (m_bForeignPage) {
            if (m_reader.FitRow(place) != RowFit::Fits) {
                ++m_counts[ForeignPage];
                return false;
            }
            place.orphaned = true;
            return includeDeleted;
        }
    }
    if (!place.deleted && !place.orphaned)
        return true;
    if (!includeDeleted)
        return false;
    if (m_reader.FitRow(place) == RowFit::Fits)
        return true;
    ++m_counts[place.orphaned ? OutsidePageList : MarkedDeleted];
    return false;
}

bool CRowFitFilter::PageMostlyFails()
{
    uint32_t fit = 0;
    uint32_t unfit = 0;
    const int rows = m_reader.m_nPageRows;
    for (int slot = 0; slot < rows; ++slot) {
        RowPlace place;
        if (!m_reader.FindRowPlace(slot, place))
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
        u" rows on pages outside the table's page list",
        u" rows marked deleted",
        u" rows on pages that carry the table's number but hold rows of another shape",
    };
    std::u16string parts;
    size_t named = 0;
    for (size_t kind = 0; kind < kKindCount; ++kind)
        named += m_counts[kind] > 0 ? 1 : 0;
    size_t written = 0;
    for (size_t kind = 0; kind < kKindCount; ++kind) {
        if (m_counts[kind] == 0)
            continue;
        if (written > 0)
            parts += written + 1 == named ? u" and " : u", ";
        parts += DecimalText(static_cast<long long>(m_counts[kind])) + kWhere[kind];
        ++written;
    }
    if (parts.empty())
        return {};
    return table + u": " + parts + u" do not fit its definition and are not shown.";
}
