#pragma once
// Which rows of a table load are records of the table: the rows that the database does not
// count as the table's live rows are listed only when they have the shape of the table's
// rows (reader/RowFit.h); the others are counted for one log line per table.
//
// - A row on a page that the table's usage map leaves out ("Orphaned Record"), or one that
//   the database marked deleted ("Deleted Record"), is listed when it fits.
// - Without a usage map, a page is the table's by its stamp alone. Such a page whose live
//   rows mostly do not fit holds something else (a page freed and taken again, rows of another
//   table): of its rows only those that fit are listed, marked as rows left behind. A page
//   whose rows mostly fit is a page of the table, and its live rows are listed whatever they
//   hold.
// - Live rows on pages that the usage map counts are listed whatever they hold.

#include <array>
#include <cstdint>
#include <string>

#include "reader/MdbParent.h"

class CRowFitFilter {
public:
    // For the rows of the table defined on page `table`, the reader's current table.
    CRowFitFilter(MdbParent& reader, int32_t table);

    // Whether the row in `slot` of data page `page` (the reader's current page), marked as
    // `deleted` and `orphaned`, is listed; a row listed from a page of something else comes out
    // marked as orphaned. Deleted and orphaned rows are tested only when they are to be listed
    // at all (`includeDeleted`). A row whose place cannot be found cannot be judged: it stays.
    bool Admit(int32_t page, int slot, bool deleted, bool& orphaned, bool includeDeleted);

    // "TABLE: N rows ... do not fit its definition and are not shown.", or empty when every
    // row that was tested fit.
    std::u16string LogLine(const std::u16string& table) const;

private:
    enum Kind : size_t { OutsidePageList, MarkedDeleted, ForeignPage, kKindCount };

    // True when most live rows of the current page do not fit.
    bool PageMostlyFails();
    bool Fits(int slot);

    MdbParent& m_reader;
    bool m_bStampOnly = false;  // the table has no usage map to tell its pages
    int32_t m_nPage = -1;       // the page that m_bForeignPage describes
    bool m_bForeignPage = false;
    std::array<uint64_t, kKindCount> m_counts{};
};
