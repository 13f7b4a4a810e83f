// The entries of complex cells, read from the flat tables: an attachment's FileData is decoded
// for its size (and kept only when asked for), the other kinds keep their typed values.

#include "catalog/ComplexCellValues.h"

#include <algorithm>

#include "catalog/FrameCore.h"
#include "reader/AttachmentData.h"
#include "reader/ByteOrder.h"

namespace {

// The flat columns that hold the entry, by kind.
struct EntryColumns {
    // Each index is a column's position in the row's values, or -1 when the flat table lacks that
    // column; Take and TextOf then yield an empty value.
    int fileData = -1, fileName = -1, fileType = -1, fileTimeStamp = -1;
    int value = -1, date = -1;
};

EntryColumns FindEntryColumns(const ComplexColumnLink& link)
{
    EntryColumns at;
    switch (link.kind) {
    case ComplexKind::Attachment:
        at.fileData = FlatColumnIndex(link, u"FileData");
        at.fileName = FlatColumnIndex(link, u"FileName");
        at.fileType = FlatColumnIndex(link, u"FileType");
        at.fileTimeStamp = FlatColumnIndex(link, u"FileTimeStamp");
        break;
    case ComplexKind::MultiValue:
    case ComplexKind::VersionHistory:
        // The value columns are the ones that neither carry the key nor count the rows.
        for (size_t i = 0; i < link.flatColumns.size(); ++i) {
            const FlatColumn& column = link.flatColumns[i];
            if (IsFlatKeyColumn(column.name, link.column) || IsFlatCounterColumn(column.name, link.column))
                continue;
            // In a version history a date-time column becomes the date and any other the value;
            // when several columns qualify, the last one found wins, and a multi-value table with
            // two value columns reports the second.
            if (link.kind == ComplexKind::VersionHistory && column.type == COL_DATETIME)
                at.date = static_cast<int>(i);
            else
                at.value = static_cast<int>(i);
        }
        break;
    // An unknown kind leaves every index at -1.
    case ComplexKind::Unknown: break;
    }
    return at;
}

// Moves the value out instead of copying it, so each column is taken at most once per row; a
// missing column gives an empty DataValue.
void Take(std::vector<DataValue>& values, int col, DataValue& into)
{
    if (col >= 0 && static_cast<size_t>(col) < values.size())
        into = std::move(values[static_cast<size_t>(col)]);
    else
        into = DataValue();
}

std::u16string TextOf(std::vector<DataValue>& values, int col)
{
    if (col < 0 || static_cast<size_t>(col) >= values.size())
        return {};
    return DataValueText(values[static_cast<size_t>(col)]);
}

}  // namespace

const std::vector<ComplexEntry>& ComplexCells::Entries(int32_t key) const
{
    // A key with no entries gets this shared empty vector, so a lookup never adds a key to byKey.
    static const std::vector<ComplexEntry> kNone;
    const auto found = byKey.find(key);
    return found == byKey.end() ? kNone : found->second;
}

int64_t WalkComplexEntries(CFrameCore& core, const ComplexColumnLink& link, FileDataRead fileData,
                           const std::function<bool(int32_t key, ComplexEntry& entry)>& visit)
{
    // An unknown link reads nothing and returns 0 without walking its flat table.
    if (link.kind == ComplexKind::Unknown)
        return 0;
    const EntryColumns at = FindEntryColumns(link);
    // The callback receives each flat row's owner key and its values; whatever visit returns is
    // handed back to WalkFlatRows.
    return core.WalkFlatRows(link, [&](int32_t key, std::vector<DataValue>& values) {
        ComplexEntry entry;
        if (link.kind == ComplexKind::Attachment) {
            entry.fileName = TextOf(values, at.fileName);
            entry.fileType = TextOf(values, at.fileType);
            Take(values, at.fileTimeStamp, entry.fileTimeStamp);
            // A time stamp of any other kind is dropped, so an entry carries either a date-time or
            // nothing.
            if (entry.fileTimeStamp.kind != DataKind::DateTime)
                entry.fileTimeStamp = DataValue();
            DataValue data;
            Take(values, at.fileData, data);
            // None skips decoding, leaving fileSize, fileWhole and problem at their defaults; Keep
            // also stores the decoded bytes, while any other mode keeps only size and soundness.
            if (fileData == FileDataRead::None) {
                // Neither size nor soundness asked for.
            } else if (data.kind == DataKind::Binary) {
                AttachmentFile file = DecodeAttachmentData(data.bytes.data(), data.bytes.size());
                entry.fileSize = file.bytes.size();
                entry.fileWhole = file.ok;
                entry.problem = std::move(file.problem);
                if (fileData == FileDataRead::Keep)
                    entry.fileBytes = std::move(file.bytes);
            } else {
                // A FileData value that is null or not binary marks the entry as having a problem,
                // even when only the size was asked for.
                entry.problem = "the attachment holds no data";
            }
        } else {
            Take(values, at.value, entry.value);
            Take(values, at.date, entry.date);
        }
        return visit(key, entry);
    });
}

ComplexCells ReadComplexCells(CFrameCore& core, const ComplexColumnLink& link, FileDataRead fileData)
{
    ComplexCells cells;
    cells.link = &link;
    WalkComplexEntries(core, link, fileData, [&](int32_t key, ComplexEntry& entry) {
        // Entries are appended per key in the order the walk meets them, and the callback always
        // returns true.
        cells.byKey[key].push_back(std::move(entry));
        return true;
    });
    // The versions of a memo in the order they were made; "YYYY-MM-DD HH:MM:SS" sorts as text.
    if (link.kind == ComplexKind::VersionHistory)
        for (auto& [key, entries] : cells.byKey)
            std::stable_sort(entries.begin(), entries.end(), [](const ComplexEntry& a, const ComplexEntry& b) {
                return a.date.text < b.date.text;
            });
    return cells;
}

std::vector<ComplexCells> ReadTableComplexCells(CFrameCore& core, int32_t page, FileDataRead fileData)
{
    std::vector<ComplexCells> out;
    // Reads only the complex columns of the table at this page, one ComplexCells per known link,
    // in the order ComplexColumnsOf gives them; each walks its flat table whole.
    for (const ComplexColumnLink* link : ComplexColumnsOf(core.FileComplexColumns(), page))
        if (link->kind != ComplexKind::Unknown)
            out.push_back(ReadComplexCells(core, *link, fileData));
    return out;
}

// Gives a key only when the cell holds at least four bytes, read with ReadI32; an absent or short
// cell gives no key rather than key 0.
std::optional<int32_t> ComplexCellKey(const RowCell& cell)
{
    if (!cell.IsPresent() || cell.length < 4)
        return std::nullopt;
    return ReadI32(cell.data.get());
}

// Joins entries with "; ": two attachments a.txt and b.pdf give "a.txt; b.pdf", and a version
// entry reads "date text", or just the text when it has no date; an unknown kind yields an empty
// string.
std::u16string ComplexCellText(ComplexKind kind, const std::vector<ComplexEntry>& entries)
{
    std::u16string out;
    for (const ComplexEntry& entry : entries) {
        if (!out.empty())
            out += u"; ";
        switch (kind) {
        case ComplexKind::Attachment: out += entry.fileName; break;
        case ComplexKind::MultiValue: out += DataValueText(entry.value); break;
        case ComplexKind::VersionHistory: {
            const std::u16string date = DataValueText(entry.date);
            out += date.empty() ? DataValueText(entry.value) : date + u" " + DataValueText(entry.value);
            break;
        }
        case ComplexKind::Unknown: break;
        }
    }
    return out;
}
