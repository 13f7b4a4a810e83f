// Data values of cells. The reader's export-mode text is the source wherever it already is
// exact (texts, memos, Currency, Decimal, GUID, the calendar of dates); numbers are taken from
// the cell's bytes so that nothing is lost to the grid's six decimals.

#include "reader/DataValue.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "reader/TextUtil.h"
#include "reader/ValueText.h"

namespace {

// Jet 4 keeps binary and text values up to 510 bytes in a row, Jet 3 up to 255.
int32_t MaxInlineBytes(const MdbParent& reader)
{
    return reader.Format().maxInlineBytes;
}

// "MM/DD/YYYY", "HH:MM:SS" (a time on 30 December 1899) or "MM/DD/YYYY HH:MM:SS" as
// "YYYY-MM-DD HH:MM:SS" in `out`; false (and `out` untouched) for any other text.
bool AssignIsoDateTime(std::u16string& out, std::string_view shown)
{
    std::string_view date = "12/30/1899";
    std::string_view time = "00:00:00";
    if (shown.size() == 8 && shown[2] == ':') {
        time = shown;
    } else if ((shown.size() == 10 || (shown.size() == 19 && shown[10] == ' ')) && shown[2] == '/' &&
               shown[5] == '/') {
        date = shown.substr(0, 10);
        if (shown.size() == 19)
            time = shown.substr(11, 8);
    } else {
        return false;
    }
    const char order[19] = {date[6], date[7], date[8], date[9], '-',     date[0], date[1], '-',     date[3], date[4],
                            ' ',     time[0], time[1], time[2], time[3], time[4], time[5], time[6], time[7]};
    char16_t iso[19];
    for (size_t i = 0; i < 19; ++i)
        iso[i] = static_cast<unsigned char>(order[i]);
    out.assign(iso, 19);
    return true;
}

// The export text of a cell without a value: empty, or the one blank of a missing value. The
// text "False" is a value; whether the grid shows a cell blank is IsBlankCellText's to say.
bool IsNoValueText(const std::u16string& text)
{
    return text.empty() || text == u" ";
}

}  // namespace

std::string RealText(double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

DataValue ReadDataValue(MdbParent& reader, int col, RowCells& cells, int32_t page)
{
    DataValue value;
    ReadDataValueInto(reader, col, cells, page, value);
    return value;
}

namespace {

// The value of a fixed-size cell straight from its bytes, with the outcome that the export
// text of FormatValue would give it: null where that text is the blank of a missing value or
// of a length that does not fit the type. False for the types that take their text from
// FormatValue (texts, long values, binary values, GUID, Decimal and unknown codes).
bool ReadFixedValue(MdbParent& reader, int type, RowCell& cell, DataValue& value)
{
    // A Jet 3 row gives a cell without bytes no text at all, whatever its type but Yes/No.
    const bool present = cell.IsPresent();
    const int32_t length = cell.length;
    const uint8_t* bytes = cell.data.get();
    auto integer = [&](int64_t n) {
        value.kind = DataKind::Integer;
        value.integer = n;
    };
    auto real = [&](double d) {
        value.kind = DataKind::Real;
        value.real = d;
    };
    switch (type) {
    case COL_BOOLEAN:
        // The value is the column's null-mask bit: set (not null) means true.
        value.kind = DataKind::Boolean;
        value.integer = cell.nullFlag == 0 ? 1 : 0;
        value.blankInGrid = value.integer == 0;
        reader.FreeBuffer(cell.data);
        return true;
    case COL_BYTE:
        if (present)
            integer(bytes[0]);
        break;
    case COL_INTEGER:
        if (present && length == 2)
            integer(static_cast<int16_t>(ReadU16(bytes)));
        break;
    case COL_LONG:
        if (present && length == 4)
            integer(ReadI32(bytes));
        break;
    case COL_SINGLE:
        if (present && length == 4) {
            // The shortest text of the float, read back as a double: 0.1 stays 0.1 and does
            // not become 0.10000000149011612.
            const float f = std::bit_cast<float>(ReadU32(bytes));
            double d = static_cast<double>(f);
            if (std::isfinite(f)) {
                char buffer[64];
                const auto result = std::to_chars(buffer, buffer + sizeof buffer, f);
                std::from_chars(buffer, result.ptr, d);
            }
            real(d);
        }
        break;
    case COL_DOUBLE:
        if (present && length == 8)
            real(std::bit_cast<double>(ReadU64(bytes)));
        break;
    case COL_CURRENCY:
        if (present && length == 8) {
            value.kind = DataKind::Decimal;
            AppendCurrencyText(value.text, bytes);
        }
        break;
    case COL_DATETIME:
        if (present && length == 8) {
            char chars[20];
            const std::string_view shown(chars, DateTimeTextChars(std::bit_cast<double>(ReadU64(bytes)), chars));
            if (shown.empty() || shown == " ")
                break;
            // Every text of a date has its ISO form; the other case is kept as the grid's.
            value.blankInGrid = false;
            if (AssignIsoDateTime(value.text, shown))
                value.kind = DataKind::DateTime;
            reader.FreeBuffer(cell.data);
            return true;
        }
        break;
    default:
        return false;
    }
    value.blankInGrid = value.kind == DataKind::Null;
    reader.FreeBuffer(cell.data);
    return true;
}

// The value of a cell whose type takes its text from FormatValue (Decimal, binary, OLE, GUID,
// memo, Jet 3 texts, texts longer than a row holds, complex and unknown columns). Kept apart
// from the numbers, dates and short texts that make up most cells, which it would slow down.
[[gnu::noinline]] void ReadFormattedValue(MdbParent& reader, int col, int type, RowCells& cells, int32_t page,
                                          DataValue& value)
{
    const std::vector<ColumnDef>& columns = reader.Columns();
    RowCell& cell = cells[static_cast<size_t>(col)];
    const bool present = cell.IsPresent();
    const int32_t length = cell.length;
    std::u16string text = reader.FormatValue(col, cells, page, FORMAT_EXPORT);
    value.blankInGrid = IsBlankCellText(text);
    // FormatValue re-types a column of an unknown type code to Text.
    const int typeNow = static_cast<int8_t>(columns[static_cast<size_t>(col)].TypeCode());

    switch (typeNow == COL_TEXT ? COL_TEXT : type) {
    case COL_DECIMAL:
        if (!IsNoValueText(text)) {
            value.kind = DataKind::Decimal;
            value.text = std::move(text);
        }
        break;
    case COL_BINARY:
        // The text is "0x" and two hexadecimal digits a byte; values longer than a row can
        // hold show " ".
        if (present && length <= MaxInlineBytes(reader) && text.size() >= 2 && text[0] == u'0') {
            value.kind = DataKind::Binary;
            auto digit = [](char16_t c) { return c <= u'9' ? c - u'0' : c - u'A' + 10; };
            for (size_t i = 2; i + 1 < text.size(); i += 2)
                value.bytes.push_back(static_cast<uint8_t>(digit(text[i]) * 16 + digit(text[i + 1])));
        }
        break;
    case COL_OLE: {
        // The grid shows "OLE" for every OLE cell; the object was loaded into the cell.
        if (present && cell.data) {
            value.kind = DataKind::Binary;
            value.bytes.assign(cell.data.get(), cell.data.get() + std::max<int32_t>(cell.length, 0));
        }
        reader.FreeBuffer(cell.data);
        break;
    }
    case COL_GUID:
        if (!IsNoValueText(text)) {
            value.kind = DataKind::Guid;
            value.text = std::move(text);
        }
        break;
    case COL_TEXT:
    case COL_MEMO:
        if (present && (type == COL_MEMO || typeNow != type || length <= MaxInlineBytes(reader))) {
            value.kind = DataKind::Text;
            value.text = std::move(text);
        }
        break;
    default:
        // Attachments and other complex columns: the grid's text.
        if (!IsNoValueText(text)) {
            value.kind = DataKind::Text;
            value.text = std::move(text);
        }
        break;
    }
}

}  // namespace

void ReadDataValueInto(MdbParent& reader, int col, RowCells& cells, int32_t page, DataValue& value)
{
    value.kind = DataKind::Null;
    value.integer = 0;
    value.real = 0;
    value.text.clear();
    value.bytes.clear();
    value.blankInGrid = true;
    const std::vector<ColumnDef>& columns = reader.Columns();
    if (col < 0 || static_cast<size_t>(col) >= columns.size() || static_cast<size_t>(col) >= cells.size())
        return;
    const int type = static_cast<int8_t>(columns[static_cast<size_t>(col)].TypeCode());
    RowCell& cell = cells[static_cast<size_t>(col)];
    if (reader.Generation() == 3 && !cell.data && type != COL_BOOLEAN)
        return;
    if (ReadFixedValue(reader, type, cell, value))
        return;

    const bool present = cell.IsPresent();
    const int32_t length = cell.length;
    if (type == COL_TEXT && reader.Generation() != 3 && present && length >= 0 && length <= MaxInlineBytes(reader)) {
        // A Jet 4 text kept in the row, decoded straight into the value's reused room: the
        // same text that FormatValue gives it.
        value.kind = DataKind::Text;
        AssignJet4Text(value.text, cell.data.get(), length);
        value.blankInGrid = IsBlankCellText(value.text);
        reader.FreeBuffer(cell.data);
        return;
    }
    ReadFormattedValue(reader, col, type, cells, page, value);
}

std::u16string DataValueText(const DataValue& value)
{
    switch (value.kind) {
    case DataKind::Null:
        return {};
    case DataKind::Integer:
    case DataKind::Boolean:
        return DecimalText(value.integer);
    case DataKind::Real:
        return Latin1ToU16(RealText(value.real));
    case DataKind::Binary: {
        static const char16_t kHex[] = u"0123456789ABCDEF";
        std::u16string out;
        out.reserve(value.bytes.size() * 2);
        for (uint8_t b : value.bytes) {
            out.push_back(kHex[b >> 4]);
            out.push_back(kHex[b & 15]);
        }
        return out;
    }
    default:
        return value.text;
    }
}
