// The record loader for a record list that keeps the places of the rows rather than their
// texts: each row is still formatted once here, to drop the rows of blank cells, and then the
// list gets the row's data page and slot; the list makes the texts again when it shows them.
// A row of an ordinary shape is judged in place from the page, its texts made only up to its
// first cell that is not blank; any other row goes through GetRow's cells and FormatValue, whose texts the list
// keeps when that formatting changed the table as the reader holds it.

#include "catalog/FrameCore.h"
#include "catalog/RecordFormatter.h"
#include "reader/RowTexts.h"

namespace {

// Lines go to the list in blocks of this many; the first block is small, so that the first
// screen of lines shows at once.
constexpr size_t kFirstRowsBatch = 64;
constexpr size_t kRowsPerBatch = 16384;

}  // namespace

int64_t CFrameCore::LoadRecordPlaces(TableLoad& load)
{
    MdbParent& reader = *m_pReader;
    const bool showDeleted = load.includeDeleted;

    CRecordRows batch;
    batch.Reserve(kFirstRowsBatch);
    size_t batchLimit = kFirstRowsBatch;
    CRecordLines line;  // the texts of the row at hand
    std::shared_ptr<CRecordFormatter> formatter;
    bool shareable = true;
    size_t linesShown = m_ui.RecordLineCount();
    CRowTexts texts(reader);
    // The rows of a block share one formatter; a new one starts a new block.
    auto appendPlace = [&](int32_t page, int slot, RowStatus status) {
        if (batch.Formatter() != formatter) {
            if (batch.Formatter())
                HandOverRows(batch, linesShown);
            batch.SetFormatter(formatter);
        }
        batch.AppendPlace(page, slot, status);
    };
    auto visitRow = [&](RowCells& cells, int32_t page, int slot, RowStatus status) {
        line.Clear();
        const bool listed = AppendRowLine(reader, cells, page, RowStatusText(status), showDeleted, line);
        if (formatter && !formatter->Matches(reader)) {
            // Formatting this row changed the table as the reader holds it: the rows so far
            // go with the formatter of the old state, this one keeps its texts, and the next
            // row gets a formatter of the new state.
            HandOverRows(batch, linesShown);
            formatter.reset();
            if (listed)
                batch.AppendTexts(line, 0);
            return;
        }
        if (!listed)
            return;
        if (formatter && page >= 0)
            appendPlace(page, slot, status);
        else
            batch.AppendTexts(line, 0);
    };
    load.place = [&](const RowPlace& place, int32_t page, int slot, RowStatus status) {
        if (!formatter && shareable) {
            formatter = CRecordFormatter::Create(reader, showDeleted);
            shareable = formatter != nullptr;
        }
        const CRowTexts::InPlace inPlace = formatter && page >= 0 ? texts.JudgeBlankInPlace(place) : CRowTexts::InPlace::NeedsGeneral;
        if (inPlace == CRowTexts::InPlace::NoRow)
            return RowVerdict::Skipped;
        if (inPlace == CRowTexts::InPlace::Made) {
            if (!texts.AllBlank())
                appendPlace(page, slot, status);
        } else {
            RowCells cells = reader.CrackRow(place.start, place.end);
            if (cells.empty())
                return RowVerdict::Skipped;
            if (place.deleted)
                cells[0].rowDeleted = 1;
            if (place.orphaned)
                cells[0].rowOrphaned = 1;
            visitRow(cells, page, slot, status);
        }
        if (batch.LineCount() >= batchLimit) {
            HandOverRows(batch, linesShown);
            batchLimit = kRowsPerBatch;
        }
        return RowVerdict::Listed;
    };
    load.firstPageDone = [&] {
        // The lines of the first page go to the list before the row total is taken.
        HandOverRows(batch, linesShown);
        batchLimit = kRowsPerBatch;
    };
    const int64_t listed = LoadTable(load);
    HandOverRows(batch, linesShown);
    return listed;
}

void CFrameCore::HandOverRows(CRecordRows& batch, size_t& linesShown)
{
    if (batch.Empty())
        return;
    linesShown += batch.LineCount();
    m_ui.RecordAppendRows(std::move(batch));
    batch.Clear();
    batch.Reserve(kRowsPerBatch);
    ShowLoadingCaption(linesShown);
}
