#include "RecordFormatter.h"

#include "Mdb3_Info.h"
#include "Mdb_Info.h"
#include "ValueText.h"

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
    int blank = 0;
    for (int j = 0; j < n; ++j) {
        const std::u16string text = reader.FormatValue(j, cells, page, FORMAT_DISPLAY);
        // The list has no column for cells beyond its last one.
        if (j < CRecordFormatter::kMaxLineColumns)
            lines.AppendCell(text);
        if (IsBlankCellText(text))
            ++blank;
        if (static_cast<size_t>(j) < cells.size())
            reader.FreeBuffer(cells[static_cast<size_t>(j)].data);
    }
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
    std::unique_ptr<MdbParent> reader;
    if (walker.Generation() == 3)
        reader = std::make_unique<Mdb3_Info>();
    else
        reader = std::make_unique<Mdb_Info>();
    if (!reader->m_file.ShareOpenFile(walker.File()))
        return nullptr;
    // The file as the walk's reader sees it: its coding, text code page and page geometry.
    reader->m_nEncodingKey = walker.m_nEncodingKey;
    reader->SetCodePage(walker.CodePage());
    reader->m_nFileLength = walker.m_nFileLength;
    reader->m_nPageCount = walker.m_nPageCount;
    reader->m_nBaseOffset = walker.m_nBaseOffset;
    // The table as the walk's reader holds it now.
    reader->m_tdefHeader3 = walker.m_tdefHeader3;
    reader->m_tdefHeader4 = walker.m_tdefHeader4;
    reader->m_columns3 = walker.m_columns3;
    reader->m_columns4 = walker.m_columns4;
    return std::shared_ptr<CRecordFormatter>(new CRecordFormatter(std::move(reader), withStatus));
}

CRecordFormatter::CRecordFormatter(std::unique_ptr<MdbParent> reader, bool withStatus)
    : m_pReader(std::move(reader)), m_bWithStatus(withStatus)
{
    m_tdefHeader3 = m_pReader->m_tdefHeader3;
    m_tdefHeader4 = m_pReader->m_tdefHeader4;
    for (const ColumnDef& column : m_pReader->Columns())
        m_columnEntries.push_back(column.entry);
    m_nCodePage = m_pReader->CodePage();
}

bool CRecordFormatter::Matches(const MdbParent& walker) const
{
    if (walker.m_tdefHeader3 != m_tdefHeader3 || walker.m_tdefHeader4 != m_tdefHeader4 ||
        walker.CodePage() != m_nCodePage)
        return false;
    const std::vector<ColumnDef>& columns = walker.Columns();
    if (columns.size() != m_columnEntries.size())
        return false;
    for (size_t j = 0; j < columns.size(); ++j)
        if (columns[j].entry != m_columnEntries[j])
            return false;
    return true;
}

void CRecordFormatter::KeepTable()
{
    m_pReader->m_tdefHeader3 = m_tdefHeader3;
    m_pReader->m_tdefHeader4 = m_tdefHeader4;
    std::vector<ColumnDef>& columns = m_pReader->Columns();
    for (size_t j = 0; j < columns.size() && j < m_columnEntries.size(); ++j)
        columns[j].entry = m_columnEntries[j];
}

void CRecordFormatter::AppendLine(int32_t page, int slot, RowStatus status, CRecordLines& lines)
{
    m_pReader->m_nCurrentPage = page;
    RowCells cells = m_pReader->GetRow(slot);
    if (cells.empty() || !AppendRowLine(*m_pReader, cells, page, RowStatusText(status), m_bWithStatus, lines))
        lines.BeginLine();
    if (!Matches(*m_pReader))
        KeepTable();
}

size_t CRecordFormatter::MemoryBytes() const
{
    size_t bytes = sizeof(*this) + sizeof(Mdb_Info) + 2 * static_cast<size_t>(m_pReader->PageSize()) + kReadAheadBytes +
                   m_columnEntries.capacity() * sizeof(m_columnEntries[0]);
    for (const ColumnDef& column : m_pReader->Columns())
        bytes += sizeof(ColumnDef) + column.name.capacity() * sizeof(char16_t);
    return bytes;
}
