/*
 * Builds and reads the row digest, a byte string laid out as a head, a fixed cell for each feed
 * column, then the UTF-8 texts the cells point to. DigestSqliteRow first sizes the string to hold
 * the head and cells, appends texts at the `used` mark, copies each cell into its slot, then
 * writes the head and trims the string to `used`. The readers copy with memcpy, so they never rely
 * on the digest being aligned.
 */
#include "export/SqliteRowDigest.h"

#include <cstring>
#include <limits>

#include "export/SqliteNumbers.h"
#include "reader/TextUtil.h"

namespace {

constexpr size_t kHeadSize = sizeof(SqliteDigestHead);
constexpr size_t kCellSize = sizeof(SqliteDigestCell);

// Appends `text` as UTF-8 and points `cell` at it; a text beyond a cell's size is taken from
// the value.
void PutText(std::string& digest, size_t& used, std::u16string_view text, SqliteDigestCell& cell)
{
    // This is an upper bound on the UTF-8 size. A text whose bound passes the 32-bit size field
    // becomes FromValue, and the feed then encodes it from the row's value.
    const size_t most = text.size() * kUtf8BytesPerUnit;
    if (most > std::numeric_limits<uint32_t>::max()) {
        cell.tag = SqliteDigestCell::Tag::FromValue;
        return;
    }
    // The string only grows here, so room left from an earlier row is reused.
    if (digest.size() < used + most)
        digest.resize(used + most);
    char* const start = digest.data() + used;
    const size_t size = static_cast<size_t>(EncodeUtf8(text, start) - start);
    cell.tag = SqliteDigestCell::Tag::Text;
    cell.size = static_cast<uint32_t>(size);
    // The offset counts from the start of the digest, head and cells included; the feed adds it to
    // the digest's data pointer.
    cell.offset = used;
    used += size;
}

}  // namespace

void DigestSqliteRow(const ExportTable& table, const std::vector<bool>& numberColumns,
                     const std::vector<DataValue>& values, size_t columns, std::string& digest)
{
    SqliteDigestHead head;
    head.columns = static_cast<uint32_t>(columns);
    if (IsDeletedRow(table, values))
        head.flags |= kDigestDeleted;
    // Texts start after the head and every cell: with 3 columns the first text begins at kHeadSize
    // + 3 * kCellSize.
    size_t used = kHeadSize + columns * kCellSize;
    if (digest.size() < used)
        digest.resize(used);
    for (size_t c = 0; c < columns; ++c) {
        SqliteDigestCell cell;
        // Columns past the row's values keep the default Null cell.
        if (c < values.size()) {
            const DataValue& v = values[c];
            switch (v.kind) {
            case DataKind::Null:
                break;
            case DataKind::Integer:
            case DataKind::Boolean:
                cell.tag = SqliteDigestCell::Tag::Integer;
                cell.integer = v.integer;
                break;
            case DataKind::Real:
                cell.tag = SqliteDigestCell::Tag::Real;
                cell.real = v.real;
                break;
            case DataKind::Binary:
                if (v.bytes.size() > std::numeric_limits<uint32_t>::max()) {
                    cell.tag = SqliteDigestCell::Tag::FromValue;
                } else {
                    cell.tag = SqliteDigestCell::Tag::Blob;
                    cell.size = static_cast<uint32_t>(v.bytes.size());
                    // The cell points into the row's own bytes, not into the digest, so it stays
                    // valid when the digest is resized.
                    cell.blob = v.bytes.data();
                }
                break;
            case DataKind::Decimal: {
                const SqliteNumber number = SqliteNumberOf(v.text);
                if (number.form == SqliteNumber::Form::Integer) {
                    cell.tag = SqliteDigestCell::Tag::Integer;
                    cell.integer = number.integer;
                } else if (number.form == SqliteNumber::Form::Real) {
                    cell.tag = SqliteDigestCell::Tag::Real;
                    cell.real = number.real;
                } else {
                    // The flag is raised only for columns marked in `numberColumns`; a Decimal
                    // elsewhere that stays text just stores its text.
                    if (c < numberColumns.size() && numberColumns[c])
                        head.flags |= kDigestNumberText;
                    PutText(digest, used, v.text, cell);
                }
                break;
            }
            default:
                PutText(digest, used, v.text, cell);
                break;
            }
        }
        // Each cell is copied only after PutText, because PutText may reallocate the digest; a
        // pointer taken earlier could dangle.
        std::memcpy(digest.data() + kHeadSize + c * kCellSize, &cell, kCellSize);
    }
    // The head is written last because the flags are gathered over all the cells.
    std::memcpy(digest.data(), &head, kHeadSize);
    // The size says where the content ends; the room past it is kept for the next row.
    digest.resize(used);
}

bool ReadDigestHead(const std::string& digest, SqliteDigestHead& head)
{
    if (digest.size() < kHeadSize)
        return false;
    std::memcpy(&head, digest.data(), kHeadSize);
    // Checks only that the cells fit; text offsets are not checked.
    return digest.size() >= kHeadSize + head.columns * kCellSize;
}

SqliteDigestCell ReadDigestCell(const char* digest, size_t column)
{
    SqliteDigestCell cell;
    // There is no bounds check: the caller must first pass ReadDigestHead and keep `column` below
    // head.columns.
    std::memcpy(&cell, digest + kHeadSize + column * kCellSize, kCellSize);
    return cell;
}
