// Text values: Jet 4 UTF-16 (plain or compressed) and Jet 3 single-byte text.
//
// Jet 4 text starting with the bytes FF FE is compressed: single bytes stand for the code
// units 01..FF, and a zero byte opens a run of two-byte (UTF-16LE) units that ends at the
// next zero byte. Jet 3 text is in the code page of the file (one byte per character,
// ISO 8859-1, unless the file names another code page). Both end at their first zero unit.
// Nothing is read beyond the value's own bytes.

#include "reader/Mdb3_Info.h"
#include "reader/Mdb_Info.h"
#include "reader/ValueText.h"

namespace {

inline bool HasCompressionMarker(const RowCell& cell)
{
    return cell.length >= 2 && cell.data[0] == 0xFF && cell.data[1] == 0xFE;
}

}  // namespace

std::u16string Mdb_Info::DecodeText(RowCells& cells, int col, int32_t)
{
    if (col < 0 || static_cast<size_t>(col) >= cells.size())
        return u" ";
    const RowCell& cell = cells[static_cast<size_t>(col)];
    if (cell.length < 0 || !cell.data)
        return u" ";
    std::u16string out;
    AssignJet4Text(out, cell.data.get(), cell.length);
    return out;
}

void AssignJet4Text(std::u16string& out, const uint8_t* bytes, int32_t count)
{
    out.clear();
    if (bytes == nullptr || count <= 0)
        return;
    if (count >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        out.resize(static_cast<size_t>(count - 2));
        out.resize(CompressedTextUnits(bytes + 2, count - 2, out.data()));
        return;
    }
    out.resize(static_cast<size_t>(count + 1) / 2);
    out.resize(PlainTextUnits(bytes, count, out.data()));
}

std::u16string Mdb_Info::DecodeCompressedText(const uint8_t* bytes, int n)
{
    std::u16string out;
    if (bytes == nullptr || n <= 0)
        return out;
    out.resize(static_cast<size_t>(n));
    out.resize(CompressedTextUnits(bytes, n, out.data()));
    return out;
}

size_t PlainTextUnits(const uint8_t* bytes, int32_t count, char16_t* out)
{
    // Plain UTF-16LE up to the first zero unit; an odd last byte is a unit of its own.
    size_t units = 0;
    for (int32_t i = 0; i < count; i += 2) {
        const char16_t unit = static_cast<char16_t>(bytes[i] | (i + 1 < count ? bytes[i + 1] << 8 : 0));
        if (unit == 0)
            break;
        out[units++] = unit;
    }
    return units;
}

size_t CompressedTextUnits(const uint8_t* bytes, int n, char16_t* out)
{
    size_t units = 0;
    int pos = 0;
    while (pos < n) {
        if (bytes[pos] != 0) {
            out[units++] = bytes[pos];
            ++pos;
            continue;
        }
        // A run of two-byte units up to the next zero byte (or the end of the value). An odd
        // last byte of the run is dropped, and decoding resumes at the zero byte that ended
        // the run, which then opens the next run.
        int count = 0;
        while (pos + 1 + count < n && bytes[pos + 1 + count] != 0)
            ++count;
        const int pairs = count / 2;
        for (int t = 0; t < pairs; ++t)
            out[units++] = static_cast<char16_t>(bytes[pos + 1 + 2 * t] | (bytes[pos + 2 + 2 * t] << 8));
        pos += 2 * pairs + 2;
    }
    return units;
}

std::u16string Mdb3_Info::DecodeText(RowCells& cells, int col, int32_t)
{
    if (col < 0 || static_cast<size_t>(col) >= cells.size())
        return u" ";
    const RowCell& cell = cells[static_cast<size_t>(col)];
    if (cell.length < 0 || !cell.data)
        return u" ";
    // The FF FE marker of compressed Jet 4 text carries no meaning here: it is skipped.
    if (HasCompressionMarker(cell))
        return m_codePageText.Decode(cell.data.get() + 2, static_cast<size_t>(cell.length - 2));
    return m_codePageText.Decode(cell.data.get(), static_cast<size_t>(cell.length));
}

bool Mdb_Info::IsNarrowText(int col, const RowCells& cells)
{
    if (col < 0 || static_cast<size_t>(col) >= cells.size())
        return false;
    const RowCell& cell = cells[static_cast<size_t>(col)];
    if (cell.length < 0 || (!cell.data && cell.length > 0))
        return false;
    int32_t zeros = 0;
    for (int32_t i = 1; i < cell.length; i += 2)
        if (cell.data[static_cast<size_t>(i)] == 0)
            ++zeros;
    return zeros == cell.length / 2;
}

bool Mdb3_Info::IsNarrowText(int, const RowCells&)
{
    return false;
}
