// Reading one grid cell whole. The owning row is read again from its place; a complex cell's
// key (the u32 that the row keeps for it) then picks the rows of its flat table, which is
// walked page by page with the key read first, so that the other values (an attachment's
// bytes) are read only for the rows of this cell.

#include "catalog/CellContent.h"

#include "catalog/RecordFormatter.h"
#include "reader/AttachmentData.h"
#include "reader/ByteOrder.h"
#include "reader/DataValue.h"
#include "reader/LongValueRef.h"
#include "reader/TextUtil.h"

namespace {

bool IsLongValueType(uint8_t type) { return type == COL_MEMO || type == COL_OLE; }

int ColumnNamed(MdbParent& reader, std::u16string_view name)
{
    const int count = reader.TdefColumnCount();
    for (int i = 0; i < count; ++i)
        if (reader.GetColumnName(i) == name)
            return i;
    return -1;
}

std::u16string TextOf(MdbParent& reader, int col, RowCells& cells, int32_t page)
{
    if (col < 0 || static_cast<size_t>(col) >= cells.size())
        return {};
    return DataValueText(ReadDataValue(reader, col, cells, page));
}

// The flat table's value columns of a multi-value or version-history cell: the columns that
// carry neither the owning row's key nor the flat table's own counter.
std::vector<int> ValueColumns(MdbParent& reader, const ComplexColumnLink& link)
{
    std::vector<int> columns;
    const int count = reader.TdefColumnCount();
    for (int i = 0; i < count; ++i) {
        const std::u16string name = reader.GetColumnName(i);
        if (!IsFlatKeyColumn(name, link.column) && !IsFlatCounterColumn(name, link.column))
            columns.push_back(i);
    }
    return columns;
}

void ReadFlatRows(MdbParent& reader, const ComplexColumnLink& link, int32_t key, CellContent& content,
                  const std::atomic<bool>* cancel)
{
    if (!reader.ParseTableDef(link.flatPage)) {
        content.problem = "The table that holds the values of this cell cannot be read.";
        return;
    }
    const int keyCol = ColumnNamed(reader, u"_" + link.column);
    if (keyCol < 0) {
        content.problem = "The table that holds the values of this cell has no key column.";
        return;
    }
    const int dataCol = ColumnNamed(reader, u"FileData");
    const int nameCol = ColumnNamed(reader, u"FileName");
    const int typeCol = ColumnNamed(reader, u"FileType");
    const std::vector<int> valueCols = ValueColumns(reader, link);
    // A version history: the memo column holds the text, the date column the time of the entry.
    int textCol = -1, dateCol = -1;
    for (const int col : valueCols) {
        const uint8_t type = reader.Columns()[static_cast<size_t>(col)].TypeCode();
        if (type == COL_DATETIME)
            dateCol = col;
        else if (textCol < 0)
            textCol = col;
    }

    for (int64_t n = 1; reader.GotoTablePage(link.flatPage, n); ++n) {
        const int32_t page = reader.m_nCurrentPage;
        const int rows = reader.m_nPageRows;
        for (int slot = 0; slot < rows; ++slot) {
            if (cancel != nullptr && cancel->load(std::memory_order_relaxed))
                return;
            reader.m_nCurrentPage = page;
            RowCells cells = reader.GetRow(slot);
            // The values of a cell are the live rows: a deleted row is a value the user removed.
            if (cells.empty() || cells[0].rowDeleted != 0 || cells[0].rowOrphaned != 0 ||
                static_cast<size_t>(keyCol) >= cells.size())
                continue;
            const DataValue owner = ReadDataValue(reader, keyCol, cells, page);
            if (owner.kind != DataKind::Integer || owner.integer != key)
                continue;
            switch (link.kind) {
            case ComplexKind::Attachment: {
                CellFile file;
                file.name = TextOf(reader, nameCol, cells, page);
                file.type = TextOf(reader, typeCol, cells, page);
                DataValue data;
                if (dataCol >= 0 && static_cast<size_t>(dataCol) < cells.size())
                    data = ReadDataValue(reader, dataCol, cells, page);
                if (data.kind == DataKind::Binary) {
                    AttachmentFile decoded = DecodeAttachmentData(data.bytes.data(), data.bytes.size());
                    file.bytes = std::move(decoded.bytes);
                    file.problem = std::move(decoded.problem);
                } else {
                    file.problem = "the attachment holds no data";
                }
                content.files.push_back(std::move(file));
                break;
            }
            case ComplexKind::VersionHistory:
                content.history.push_back({TextOf(reader, dateCol, cells, page), TextOf(reader, textCol, cells, page)});
                break;
            default:
                if (!valueCols.empty())
                    content.values.push_back(TextOf(reader, valueCols.front(), cells, page));
                break;
            }
        }
        // Long values read from other pages move the reader; the walk goes on after this page.
        reader.m_nCurrentPage = page;
    }
}

}  // namespace

std::unique_ptr<MdbParent> OpenCellReader(const CRecordFormatter& formatter, const MdbParent& scanned)
{
    std::unique_ptr<MdbParent> reader = formatter.OpenReader();
    if (reader) {
        reader->m_pageOwners = scanned.m_pageOwners;
        reader->m_pageRowCounts = scanned.m_pageRowCounts;
    }
    return reader;
}

uint64_t CellValueSize(MdbParent& reader, const CellRequest& request)
{
    if (request.link)
        return UINT64_MAX;
    reader.m_nCurrentPage = request.page;
    RowCells cells = reader.GetRow(request.slot);
    if (request.column < 0 || static_cast<size_t>(request.column) >= cells.size())
        return 0;
    const RowCell& cell = cells[static_cast<size_t>(request.column)];
    if (!cell.IsPresent())
        return 0;
    if (IsLongValueType(request.type) && cell.length >= LONG_VALUE_REF_SIZE)
        return cell.data[0] | (cell.data[1] << 8) | (static_cast<uint32_t>(cell.data[2]) << 16);
    return static_cast<uint64_t>(cell.length);
}

CellContent ReadCellContent(MdbParent& reader, const CellRequest& request, const std::atomic<bool>* cancel)
{
    CellContent content;
    reader.m_nCurrentPage = request.page;
    RowCells cells = reader.GetRow(request.slot);
    if (request.column < 0 || static_cast<size_t>(request.column) >= cells.size()) {
        content.problem = "The row of this cell can no longer be read.";
        return content;
    }
    const size_t col = static_cast<size_t>(request.column);
    if (request.link && request.link->kind != ComplexKind::Unknown) {
        // The row keeps the key of the cell's flat rows (a u32).
        if (!cells[col].IsPresent() || cells[col].length < 4)
            return content;
        const int32_t key = ReadI32(cells[col].data.get());
        const ComplexKind kind = request.link->kind;
        // The walk makes the flat table the reader's current one; the owning table comes back
        // after it, so that the reader serves the next cell of the grid.
        const auto header3 = reader.m_tdefHeader3;
        const auto header4 = reader.m_tdefHeader4;
        const std::vector<ColumnDef> columns3 = reader.m_columns3;
        const std::vector<ColumnDef> columns4 = reader.m_columns4;
        ReadFlatRows(reader, *request.link, key, content, cancel);
        reader.m_tdefHeader3 = header3;
        reader.m_tdefHeader4 = header4;
        reader.m_columns3 = columns3;
        reader.m_columns4 = columns4;
        if (!content.problem.empty())
            return content;
        content.kind = kind == ComplexKind::Attachment       ? CellContentKind::Files
                       : kind == ComplexKind::VersionHistory ? CellContentKind::History
                                                             : CellContentKind::Values;
        return content;
    }
    if (request.type == COL_OLE) {
        const DataValue value = ReadDataValue(reader, request.column, cells, request.page);
        if (value.kind != DataKind::Binary || value.bytes.empty())
            return content;
        content.object = UnwrapOleObject(value.bytes.data(), value.bytes.size());
        content.kind = CellContentKind::Object;
        return content;
    }
    if (request.type == COL_MEMO || request.type == COL_TEXT) {
        const DataValue value = ReadDataValue(reader, request.column, cells, request.page);
        if (value.kind == DataKind::Null)
            return content;
        content.text = DataValueText(value);
    } else {
        content.text = reader.FormatValue(request.column, cells, request.page, FORMAT_DISPLAY);
    }
    content.kind = CellContentKind::Text;
    return content;
}

std::vector<CellSaveFile> CellSaveFiles(const CellContent& content, const std::u16string& stem)
{
    std::vector<CellSaveFile> files;
    if (content.kind == CellContentKind::Object && content.object.kind != OleContentKind::None) {
        const OleContent& object = content.object;
        files.push_back({object.fileName.empty() ? stem + u"." + Utf8ToU16(object.extension) : object.fileName,
                         &object.bytes});
    } else if (content.kind == CellContentKind::Files) {
        for (const CellFile& file : content.files)
            if (!file.bytes.empty() || file.problem.empty())
                files.push_back({file.name.empty() ? u"attachment" : file.name, &file.bytes});
    }
    return files;
}
