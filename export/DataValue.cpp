// Data values of cells. The reader's export-mode text is the source wherever it already is
// exact (texts, memos, Currency, Decimal, GUID, the calendar of dates); numbers are taken from
// the cell's bytes so that nothing is lost to the grid's six decimals.

#include "DataValue.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Jet 4 keeps binary and text values up to 510 bytes in a row, Jet 3 up to 255.
int32_t MaxInlineBytes(const MdbParent& reader)
{
    return reader.Generation() == 3 ? 255 : 510;
}

// "MM/DD/YYYY", "HH:MM:SS" (a time on 30 December 1899) or "MM/DD/YYYY HH:MM:SS" as
// "YYYY-MM-DD HH:MM:SS"; empty for any other text.
std::u16string IsoDateTime(const std::u16string& shown)
{
    std::u16string date = u"1899-12-30";
    std::u16string time = u"00:00:00";
    if (shown.size() == 8 && shown[2] == u':') {
        time = shown;
    } else if ((shown.size() == 10 || (shown.size() == 19 && shown[10] == u' ')) && shown[2] == u'/' &&
               shown[5] == u'/') {
        date = shown.substr(6, 4) + u"-" + shown.substr(0, 2) + u"-" + shown.substr(3, 2);
        if (shown.size() == 19)
            time = shown.substr(11, 8);
    } else {
        return {};
    }
    return date + u" " + time;
}

bool IsBlankText(const std::u16string& text)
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

CDataValue ReadDataValue(MdbParent& reader, int col, RowCells& cells, int32_t page)
{
    CDataValue value;
    const std::vector<ColumnDef>& columns = reader.Columns();
    if (col < 0 || static_cast<size_t>(col) >= columns.size() || static_cast<size_t>(col) >= cells.size()) {
        value.blankInGrid = true;
        return value;
    }
    const int type = static_cast<int8_t>(columns[static_cast<size_t>(col)].TypeCode());
    const RowCell& cell = cells[static_cast<size_t>(col)];
    const bool present = cell.IsPresent();
    const int32_t length = cell.length;
    // Numbers are read from the bytes before FormatValue releases them.
    uint8_t raw[8] = {};
    if (present && length >= 1 && length <= 8)
        std::memcpy(raw, cell.data.get(), static_cast<size_t>(length));

    const std::u16string text = reader.FormatValue(col, cells, page, FORMAT_EXPORT);
    value.blankInGrid = IsBlankText(text);
    // FormatValue re-types a column of an unknown type code to Text.
    const int typeNow = static_cast<int8_t>(columns[static_cast<size_t>(col)].TypeCode());

    switch (typeNow == COL_TEXT ? COL_TEXT : type) {
    case COL_BOOLEAN:
        // The value is the column's null-mask bit; export mode gives "-1" or "0".
        value.kind = DataKind::Boolean;
        value.integer = text == u"-1" ? 1 : 0;
        value.blankInGrid = value.integer == 0;
        break;
    case COL_BYTE:
        if (!IsBlankText(text)) {
            value.kind = DataKind::Integer;
            value.integer = raw[0];
        }
        break;
    case COL_INTEGER:
        if (!IsBlankText(text)) {
            value.kind = DataKind::Integer;
            value.integer = static_cast<int16_t>(ReadU16(raw));
        }
        break;
    case COL_LONG:
        if (!IsBlankText(text)) {
            value.kind = DataKind::Integer;
            value.integer = ReadI32(raw);
        }
        break;
    case COL_SINGLE:
        if (!IsBlankText(text)) {
            // The shortest text of the float, read back as a double: 0.1 stays 0.1 and does
            // not become 0.10000000149011612.
            const float f = std::bit_cast<float>(ReadU32(raw));
            char buffer[64];
            const auto result = std::to_chars(buffer, buffer + sizeof buffer, f);
            double d = static_cast<double>(f);
            if (std::isfinite(f))
                std::from_chars(buffer, result.ptr, d);
            value.kind = DataKind::Real;
            value.real = d;
        }
        break;
    case COL_DOUBLE:
        if (!IsBlankText(text)) {
            value.kind = DataKind::Real;
            value.real = std::bit_cast<double>(ReadU64(raw));
        }
        break;
    case COL_CURRENCY:
    case COL_DECIMAL:
        if (!IsBlankText(text)) {
            value.kind = DataKind::Decimal;
            value.text = text;
        }
        break;
    case COL_DATETIME:
        if (!IsBlankText(text)) {
            value.text = IsoDateTime(text);
            if (!value.text.empty())
                value.kind = DataKind::DateTime;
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
        RowCell& loaded = cells[static_cast<size_t>(col)];
        if (present && loaded.data) {
            value.kind = DataKind::Binary;
            value.bytes.assign(loaded.data.get(), loaded.data.get() + std::max<int32_t>(loaded.length, 0));
        }
        reader.FreeBuffer(loaded.data);
        break;
    }
    case COL_GUID:
        if (!IsBlankText(text)) {
            value.kind = DataKind::Guid;
            value.text = text;
        }
        break;
    case COL_TEXT:
    case COL_MEMO:
        if (present && (type == COL_MEMO || typeNow != type || length <= MaxInlineBytes(reader))) {
            value.kind = DataKind::Text;
            value.text = text;
        }
        break;
    default:
        // Attachments and other complex columns: the grid's text.
        if (!IsBlankText(text)) {
            value.kind = DataKind::Text;
            value.text = text;
        }
        break;
    }
    return value;
}

std::u16string DataValueText(const CDataValue& value)
{
    auto ascii = [](const std::string& s) { return std::u16string(s.begin(), s.end()); };
    switch (value.kind) {
    case DataKind::Null:
        return {};
    case DataKind::Integer:
    case DataKind::Boolean:
        return ascii(std::to_string(value.integer));
    case DataKind::Real:
        return ascii(RealText(value.real));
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
