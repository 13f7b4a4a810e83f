/*
 * Makes record-grid line texts on a second reader opened over the walk's file, holding a copy of
 * the table. Create and Clone open that sibling reader and copy the table; AppendLine builds a
 * CRecordLines line through AppendRowLine, while LineTexts and CellText return UTF-8 views from a
 * CRowTexts made on first use. After formatting, the copied table is put back when the reader
 * changed it, so every line is formatted from the same table. MemoryBytes estimates what one
 * formatter holds.
 */
#include "catalog/RecordFormatter.h"

#include <algorithm>

#include "reader/Mdb_Info.h"
#include "reader/RowTexts.h"
#include "reader/ValueText.h"

namespace {

// What a reader holds besides its page buffer: the read-ahead block of pages read in file
// order, which a formatter gets once the grid is scrolled through neighbouring pages.
constexpr size_t kReadAheadBytes = 128 * 1024;

}  // namespace

bool AppendRowLine(MdbParent& reader, RowCells& cells, int32_t page, std::u16string_view status, bool withStatus,
                   CRecordLines& lines)
{
    const int n = reader.TdefColumnCount();
    lines.BeginLine();
    // Blank cells are counted over all n columns, even those past kMaxLineColumns, so a row with a
    // value only in an unshown column still takes a line.
    int blank = 0;
    for (int j = 0; j < n; ++j) {
        const std::u16string text = reader.FormatValue(j, cells, page, FORMAT_DISPLAY);
        // The list has no column for cells beyond its last one.
        if (j < CRecordFormatter::kMaxLineColumns)
            lines.AppendCell(text);
        if (IsBlankCellText(text))
            ++blank;
        // The row may carry fewer cells than the table has columns; only the cells present are
        // freed.
        if (static_cast<size_t>(j) < cells.size())
            reader.FreeBuffer(cells[static_cast<size_t>(j)].data);
    }
    // With three columns all blank, blank is 3 and the line is dropped; a table of zero columns
    // also gives blank == n and drops the line.
    if (blank == n) {
        lines.RemoveLastLine();
        return false;
    }
    if (withStatus)
        lines.AppendCell(status);
    return true;
}

std::shared_ptr<CRecordFormatter> CRecordFormatter::Create(const MdbParent& walker, bool withStatus)
{
    std::unique_ptr<MdbParent> reader = walker.OpenSibling();
    if (!reader)
        return nullptr;
    return std::shared_ptr<CRecordFormatter>(new CRecordFormatter(std::move(reader), withStatus));
}

std::shared_ptr<CRecordFormatter> CRecordFormatter::Clone() const
{
    std::unique_ptr<MdbParent> reader = m_pReader->OpenSibling();
    if (!reader)
        return nullptr;
    // The sibling is set to the copied table so that the clone formats as this formatter does.
    reader->RestoreTable(m_table);
    return std::shared_ptr<CRecordFormatter>(new CRecordFormatter(std::move(reader), m_bWithStatus));
}

std::unique_ptr<MdbParent> CRecordFormatter::OpenReader() const
{
    std::unique_ptr<MdbParent> reader = m_pReader->OpenSibling();
    if (reader)
        reader->RestoreTable(m_table);
    return reader;
}

CRecordFormatter::CRecordFormatter(std::unique_ptr<MdbParent> reader, bool withStatus)
    : m_pReader(std::move(reader)), m_bWithStatus(withStatus), m_table(m_pReader->CopyTable())
{
}

CRecordFormatter::~CRecordFormatter() = default;

bool CRecordFormatter::Matches(const MdbParent& walker) const
{
    return walker.HoldsTable(m_table);
}

void CRecordFormatter::KeepTable()
{
    m_pReader->RestoreTable(m_table);
}

void CRecordFormatter::AppendLine(int32_t page, int slot, RowStatus status, CRecordLines& lines)
{
    m_pReader->m_nCurrentPage = page;
    RowCells cells = m_pReader->GetRow(slot);
    // An unreadable or all-blank row still gets an empty line, keeping one line per call.
    if (cells.empty() || !AppendRowLine(*m_pReader, cells, page, RowStatusText(status), m_bWithStatus, lines))
        lines.BeginLine();
    if (!Matches(*m_pReader))
        KeepTable();
}

bool CRecordFormatter::MakeTexts(int32_t page, int slot, size_t column)
{
    m_pReader->m_nCurrentPage = page;
    RowPlace place;
    if (!m_pReader->FindRowPlace(slot, place))
        return false;
    if (!m_pRowTexts)
        m_pRowTexts = std::make_unique<CRowTexts>(*m_pReader);
    // SIZE_MAX asks for the whole line; any other value makes only that cell.
    const bool made = column == SIZE_MAX ? m_pRowTexts->Make(place, page) : m_pRowTexts->MakeColumn(place, page, column);
    // Only the general reading can change the table; the in-place one leaves it as it is.
    if (m_pRowTexts->ReadGenerally() && !Matches(*m_pReader))
        KeepTable();
    return made;
}

const std::string& CRecordFormatter::StatusText(RowStatus status)
{
    m_strStatus.clear();
    for (const char16_t unit : RowStatusText(status))
        m_strStatus += static_cast<char>(unit);  // the status texts are ASCII
    return m_strStatus;
}

bool CRecordFormatter::LineTexts(int32_t page, int slot, RowStatus status, std::vector<std::string_view>& cells)
{
    cells.clear();
    if (!MakeTexts(page, slot, SIZE_MAX))
        return false;
    // Cells beyond kMaxLineColumns are not shown, matching the columns AppendRowLine writes.
    const size_t count = std::min(m_pRowTexts->Count(), static_cast<size_t>(kMaxLineColumns));
    for (size_t c = 0; c < count; ++c)
        cells.push_back(m_pRowTexts->Text(c));
    if (m_bWithStatus)
        cells.push_back(StatusText(status));
    return true;
}

bool CRecordFormatter::CellText(int32_t page, int slot, RowStatus status, size_t column, std::string_view& cell)
{
    cell = {};
    // The status cell follows the shown columns: with 300 table columns it is column 256.
    const size_t tableColumns = static_cast<size_t>(std::min<int>(m_pReader->TdefColumnCount(), kMaxLineColumns));
    if (m_bWithStatus && column == tableColumns) {
        // The status cell needs the row to be there, as a line of LineTexts does.
        if (!MakeTexts(page, slot, column))
            return false;
        cell = StatusText(status);
        return true;
    }
    if (!MakeTexts(page, slot, column))
        return false;
    // A column the row has no text for leaves the cell empty while still reporting success.
    if (column < std::min(m_pRowTexts->Count(), static_cast<size_t>(kMaxLineColumns)))
        cell = m_pRowTexts->Text(column);
    return true;
}

size_t CRecordFormatter::MemoryBytes() const
{
    // An estimate: two page-sized buffers and the read-ahead block stand for the reader's buffers,
    // plus the table copy's column entries and each column name.
    size_t bytes = sizeof(*this) + sizeof(Mdb_Info) + 2 * static_cast<size_t>(m_pReader->PageSize()) + kReadAheadBytes +
                   m_table.columnEntries.capacity() * sizeof(m_table.columnEntries[0]);
    for (const ColumnDef& column : m_pReader->Columns())
        bytes += sizeof(ColumnDef) + column.name.capacity() * sizeof(char16_t);
    return bytes;
}
