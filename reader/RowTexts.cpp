// Display texts of a row as UTF-8, read in place from the page.
//
// The in-place reading follows the Jet 4 row layout exactly as CrackRow splits it (see
// RowCrack4.cpp): the same bounds, the same null mask and the same variable-column offsets,
// but each value is a pointer into the page instead of a copy. A fixed value that reaches
// past the page's end (CrackRow pads it with zeros) and the types whose texts need more than
// the row's bytes send the row to the general reading.

#include "reader/RowTexts.h"

#include <bit>
#include <cstring>

#include "reader/RowBytes.h"
#include "reader/TextUtil.h"
#include "reader/ValueText.h"

namespace {

// Jet 4 keeps binary and text values up to 510 bytes in a row.
constexpr int32_t kMaxInlineBytes = kJet4Format.maxInlineBytes;

}  // namespace

void CRowTexts::EndCell()
{
    const size_t begin = m_ends.empty() ? 0 : m_ends.back();
    m_ends.push_back(static_cast<uint32_t>(m_text.size()));
    if (IsBlankCellText(std::string_view(m_text).substr(begin)))
        ++m_nBlank;
}

bool CRowTexts::Make(const RowPlace& place, int32_t page)
{
    m_bGeneral = false;
    switch (MakeInPlaceOnly(place)) {
    case InPlace::NoRow: return false;
    case InPlace::Made: return true;
    case InPlace::NeedsGeneral: break;
    }
    m_bGeneral = true;
    return MakeGeneral(place, page);
}

CRowTexts::InPlace CRowTexts::JudgeBlankInPlace(const RowPlace& place)
{
    m_bStopAtNonBlank = true;
    const InPlace result = MakeInPlaceOnly(place);
    m_bStopAtNonBlank = false;
    return result;
}

bool CRowTexts::MakeColumn(const RowPlace& place, int32_t page, size_t column)
{
    m_nOnlyColumn = column;
    const bool made = Make(place, page);
    m_nOnlyColumn = SIZE_MAX;
    return made;
}

CRowTexts::InPlace CRowTexts::MakeInPlaceOnly(const RowPlace& place)
{
    m_text.clear();
    m_ends.clear();
    m_nBlank = 0;
    if (m_reader.Generation() != 4)
        return InPlace::NeedsGeneral;
    switch (MakeInPlace(place)) {
    case Outcome::NoRow: return InPlace::NoRow;
    case Outcome::Done: return InPlace::Made;
    case Outcome::Other: break;
    }
    m_text.clear();
    m_ends.clear();
    m_nBlank = 0;
    return InPlace::NeedsGeneral;
}

bool CRowTexts::MakeGeneral(const RowPlace& place, int32_t page)
{
    RowCells cells = m_reader.CrackRow(place.start, place.end);
    if (cells.empty())
        return false;
    const int n = m_reader.TdefColumnCount();
    for (int j = 0; j < n; ++j) {
        if (m_nOnlyColumn == SIZE_MAX || m_nOnlyColumn == static_cast<size_t>(j))
            AppendU16AsUtf8(m_text, m_reader.FormatValue(j, cells, page, FORMAT_DISPLAY));
        EndCell();
    }
    return true;
}

void CRowTexts::AppendText(const uint8_t* bytes, int32_t length)
{
    // Compressed text of single bytes below 80h is ASCII as it stands (the common case).
    if (length >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        const uint8_t* p = bytes + 2;
        const int32_t n = length - 2;
        int32_t i = 0;
        while (i < n && p[i] != 0 && p[i] < 0x80)
            ++i;
        if (i == n) {
            m_text.append(reinterpret_cast<const char*>(p), static_cast<size_t>(n));
            return;
        }
        m_units.resize(static_cast<size_t>(n));
        AppendU16AsUtf8(m_text, std::u16string_view(m_units.data(), CompressedTextUnits(p, n, m_units.data())));
        return;
    }
    m_units.resize(static_cast<size_t>(length + 1) / 2);
    AppendU16AsUtf8(m_text, std::u16string_view(m_units.data(), PlainTextUnits(bytes, length, m_units.data())));
}

CRowTexts::Outcome CRowTexts::MakeInPlace(const RowPlace& place)
{
    const std::vector<ColumnDef>& columns = m_reader.Columns();
    const size_t count = m_reader.TdefColumnCount();
    if (count == 0 || count > 255 || count > columns.size())
        return Outcome::NoRow;
    const int64_t S = place.start;
    const int64_t E = place.end;
    if (S < 0 || S >= kJet4Format.pageSize || !m_reader.ReadPage(m_reader.m_nCurrentPage))
        return Outcome::NoRow;
    const uint8_t* page = m_reader.PageBuffer();

    m_spans.assign(count, Span{});
    size_t varColumns = 0;
    const uint16_t rowCols = PageU16(page, kJet4Format.pageSize, S);
    const int64_t maskSize = (static_cast<int64_t>(rowCols) - 1) / 8 + 1;
    const int64_t maskStart = E - maskSize + 1;
    const bool maskOnPage = maskStart > 0 && maskStart <= kJet4Format.pageSize;
    for (size_t j = 0; j < count; ++j) {
        const ColumnDef& column = columns[j];
        if (!Wanted(j)) {
            varColumns += column.IsFixed() ? 0 : 1;  // the row's layout depends on them all
            continue;
        }
        Span& span = m_spans[j];
        const uint16_t number = column.ColumnNumber();
        const int64_t maskByte = maskStart + number / 8;
        span.null = !maskOnPage || maskByte >= kJet4Format.pageSize || number >= rowCols ||
                    ((page[maskByte] >> (number % 8)) & 1) == 0;
        if (column.IsFixed())
            span.length = column.Length();
        else
            ++varColumns;
    }

    // A row whose variable-column table does not lie on the page keeps no bytes at all.
    bool located = true;
    int64_t rowVarCols = 0;
    if (varColumns > 0) {
        const int64_t countPos = E - maskSize - 1;
        if (countPos <= 0 || countPos >= kJet4Format.pageSize) {
            located = false;
        } else {
            rowVarCols = page[countPos];
            const int64_t eodPos = E - maskSize - 3 - 2 * rowVarCols;
            located = eodPos > 0 && eodPos <= kJet4Format.pageSize;
        }
    }
    if (located) {
        const int64_t base = E - maskSize - 3;  // position of off[0]
        for (size_t j = 0; j < count; ++j) {
            if (!Wanted(j))
                continue;
            const ColumnDef& column = columns[j];
            Span& span = m_spans[j];
            if (column.ColumnNumber() >= rowCols) {
                span = Span{nullptr, 0, true};  // not stored: added after the row was written
                continue;
            }
            if (column.IsFixed()) {
                if (span.length > 0) {
                    const int64_t src = S + 2 + column.FixedOffset();
                    if (src + span.length > kJet4Format.pageSize)
                        return Outcome::Other;
                    span.data = page + src;
                }
                continue;
            }
            const uint16_t k = column.VarIndex();
            if (k != 255 && k >= rowVarCols) {
                span = Span{nullptr, 0, true};
                continue;
            }
            if (k == 255)
                continue;
            const int64_t p = base - 2 * static_cast<int64_t>(k);
            if (p < 2 || p > kJet4Format.pageSize - 2)
                continue;
            const int64_t s = ReadU16(page + p);
            const int64_t length = ReadU16(page + p - 2) - s;
            const int64_t from = S + s;
            if (length > 0 && length < kJet4Format.pageSize) {
                span.length = static_cast<int32_t>(length);
                if (from < kJet4Format.pageSize && from + length < kJet4Format.pageSize)
                    span.data = page + from;
            }
        }
    }

    // Types whose texts come from elsewhere than the row's bytes go the general way.
    for (size_t j = 0; j < count; ++j) {
        if (!Wanted(j))
            continue;
        const int type = static_cast<int8_t>(columns[j].TypeCode());
        const bool present = m_spans[j].data != nullptr && !m_spans[j].null;
        switch (type) {
        case COL_BOOLEAN:
        case COL_BYTE:
        case COL_INTEGER:
        case COL_LONG:
        case COL_CURRENCY:
        case COL_SINGLE:
        case COL_DOUBLE:
        case COL_DATETIME:
        case COL_BINARY:
        case COL_TEXT:
        case COL_OLE:
        case COL_GUID:
        case COL_DECIMAL:
        case COL_ATTACHMENT:
            break;
        case COL_MEMO:
            if (present)
                return Outcome::Other;
            break;
        default:
            return Outcome::Other;
        }
    }

    for (size_t j = 0; j < count; ++j) {
        if (!Wanted(j)) {
            EndCell();  // a column not asked for: an empty text
            continue;
        }
        const Span& span = m_spans[j];
        const bool present = span.data != nullptr && !span.null;
        const int32_t length = span.length;
        const uint8_t* bytes = span.data;
        bool written = true;
        switch (static_cast<int8_t>(columns[j].TypeCode())) {
        case COL_BOOLEAN:
            // The value is the column's null-mask bit: set (not null) means true.
            m_text.append(span.null ? "False" : "True");
            break;
        case COL_BYTE:
            written = present;
            if (present)
                AppendDecimal(m_text, bytes[0]);
            break;
        case COL_INTEGER:
            written = present && length == 2;
            if (written)
                AppendDecimal(m_text, static_cast<int16_t>(ReadU16(bytes)));
            break;
        case COL_LONG:
            written = present && length == 4;
            if (written)
                AppendDecimal(m_text, ReadI32(bytes));
            break;
        case COL_CURRENCY:
            written = present && length == 8;
            if (written)
                AppendCurrencyText(m_text, bytes);
            break;
        case COL_SINGLE:
            written = present && length == 4;
            if (written)
                AppendFixedSix(m_text, static_cast<double>(std::bit_cast<float>(ReadU32(bytes))));
            break;
        case COL_DOUBLE:
            written = present && length == 8;
            if (written)
                AppendFixedSix(m_text, std::bit_cast<double>(ReadU64(bytes)));
            break;
        case COL_DATETIME:
            written = present && length == 8;
            if (written)
                AppendDateTimeText(m_text, std::bit_cast<double>(ReadU64(bytes)));
            break;
        case COL_BINARY:
            written = present && length <= kMaxInlineBytes;
            if (written)
                AppendBinaryText(m_text, bytes, length);
            break;
        case COL_TEXT:
            written = present && length <= kMaxInlineBytes;
            if (written)
                AppendText(bytes, length);
            break;
        case COL_OLE:
            // Only the marker is shown.
            m_text.append("OLE");
            break;
        case COL_GUID:
            written = present && length == 16;
            if (written)
                AppendGuidText(m_text, bytes);
            break;
        case COL_DECIMAL:
            // A Decimal is 17 bytes; a shorter (damaged) value is not read at all.
            written = present && length >= 17;
            if (written)
                AppendDecimalText(m_text, bytes, columns[j].Scale());
            break;
        case COL_ATTACHMENT:
            written = present;
            if (present)
                m_text.append("Attachement");
            break;
        default:
            // An absent memo value.
            written = false;
            break;
        }
        if (!written)
            m_text.push_back(' ');
        EndCell();
        if (m_bStopAtNonBlank && m_nBlank < m_ends.size())
            return Outcome::Done;
    }
    return Outcome::Done;
}
