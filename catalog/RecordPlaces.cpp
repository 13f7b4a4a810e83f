// The record loader for a record list that keeps the places of the rows rather than their
// texts: each row is still formatted once here, to drop the rows of blank cells, and then the
// list gets the row's data page and slot; the list makes the texts again when it shows them.

#include "FrameCore.h"
#include "RecordFormatter.h"

namespace {

// Lines go to the list in blocks of this many; the first block is small, so that the first
// screen of lines shows at once.
constexpr size_t kFirstRowsBatch = 64;
constexpr size_t kRowsPerBatch = 16384;

}  // namespace

void CFrameCore::FillRecordPlaces()
{
    MdbParent& reader = *m_pReader;
    const bool showDeleted = m_options.showDeletedRecords == 1;

    CRecordRows batch;
    batch.Reserve(kFirstRowsBatch);
    size_t batchLimit = kFirstRowsBatch;
    CRecordLines line;  // the texts of the row at hand
    std::shared_ptr<CRecordFormatter> formatter;
    bool shareable = true;
    size_t linesShown = m_ui.RecordLineCount();
    WalkRecordPlaces(m_nCurrentTablePage, [&](RowCells& cells, int32_t page, int slot, RowStatus status) {
        if (!formatter && shareable) {
            formatter = CRecordFormatter::Create(reader, showDeleted);
            shareable = formatter != nullptr;
        }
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
        if (formatter && page >= 0) {
            if (batch.Formatter() != formatter) {
                if (batch.Formatter())
                    HandOverRows(batch, linesShown);  // a block has one formatter
                batch.SetFormatter(formatter);
            }
            batch.AppendPlace(page, slot, status);
        } else {
            batch.AppendTexts(line, 0);
        }
        if (batch.LineCount() >= batchLimit) {
            HandOverRows(batch, linesShown);
            batchLimit = kRowsPerBatch;
        }
    }, [&] {
        // The lines of the first page go to the list before the row total is taken.
        HandOverRows(batch, linesShown);
        batchLimit = kRowsPerBatch;
    });
    HandOverRows(batch, linesShown);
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
