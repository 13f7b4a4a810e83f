// Field values as fixed, locale-independent texts: the one way a cell becomes text.
//
// " " (one blank) is the text of a null value and of a value whose stored length does not
// fit its type. A column of a type code that the reader does not know is re-typed to Text
// in the current table definition, so later rows decode it as text.

#include <bit>

#include "reader/MdbParent.h"
#include "reader/TextUtil.h"
#include "reader/ValueText.h"

namespace {


std::u16string FixedSixText(double value)
{
    std::u16string out;
    AppendFixedSix(out, value);
    return out;
}

}  // namespace

std::u16string MdbParent::FormatValue(int col, RowCells& cells, int32_t page, int mode)
{
    std::vector<ColumnDef>& columns = Columns();
    if (col < 0 || static_cast<size_t>(col) >= columns.size() || static_cast<size_t>(col) >= cells.size())
        return {};
    ColumnDef& column = columns[static_cast<size_t>(col)];
    RowCell& cell = cells[static_cast<size_t>(col)];
    const bool jet3 = m_nGeneration == 3;

    if (jet3 && !cell.data && column.TypeCode() != COL_BOOLEAN)
        return {};

    const bool present = cell.IsPresent();
    const int32_t length = cell.length;
    const uint8_t* bytes = cell.data.get();
    // Binary and text values longer than a row can keep are not shown.
    const int32_t maxInline = m_format.maxInlineBytes;

    std::u16string text = u" ";
    int type = static_cast<int8_t>(column.TypeCode());
    auto retypeAsText = [&] {
        column.SetTypeCode(COL_TEXT);
        type = COL_TEXT;
        if (present)
            text.clear();
    };
    switch (type) {
    case COL_BOOLEAN:
        // The value is the column's null-mask bit: set (not null) means true.
        if (mode == FORMAT_EXPORT)
            text = cell.nullFlag == 0 ? u"-1" : u"0";
        else
            text = cell.nullFlag == 0 ? u"True" : u"False";
        break;
    case COL_BYTE:
        if (present)
            text = DecimalText(bytes[0]);
        break;
    case COL_INTEGER:
        if (present && length == 2)
            text = DecimalText(static_cast<int16_t>(ReadU16(bytes)));
        break;
    case COL_LONG:
        if (present && length == 4)
            text = DecimalText(ReadI32(bytes));
        break;
    case COL_CURRENCY:
        if (present && length == 8)
            text = CurrencyText(bytes);
        break;
    case COL_SINGLE:
        if (present && length == 4)
            text = FixedSixText(static_cast<double>(std::bit_cast<float>(ReadU32(bytes))));
        break;
    case COL_DOUBLE:
        if (present && length == 8)
            text = FixedSixText(std::bit_cast<double>(ReadU64(bytes)));
        break;
    case COL_DATETIME:
        if (present && length == 8)
            text = DateTimeText(std::bit_cast<double>(ReadU64(bytes)));
        break;
    case COL_BINARY:
        if (present && length <= maxInline)
            text = BinaryText(bytes, length);
        break;
    case COL_TEXT:
        if (present && length <= maxInline)
            text = DecodeText(cells, col, page);
        break;
    case COL_OLE:
        // Only the marker is shown; for saving, the whole object is loaded into the cell,
        // where it stays for the caller.
        text = u"OLE";
        if (mode == FORMAT_EXPORT && present)
            ReadLongBinary(col, cells, page);
        break;
    case COL_MEMO:
        if (present && length >= 0)
            text = ReadMemoText(col, cells, page);
        break;
    case COL_GUID:
    case COL_DECIMAL:
        // Jet 3 has neither type: such codes there are unknown ones.
        if (jet3) {
            retypeAsText();
        } else if (type == COL_GUID) {
            if (present && length == 16)
                text = GuidText(bytes);
        } else if (present && length >= 17) {
            // A Decimal is 17 bytes; a shorter (damaged) value is not read at all.
            text = DecimalText(bytes, column.Scale());
        }
        break;
    case COL_ATTACHMENT:
        if (present)
            text = u"Attachement";
        break;
    default:
        retypeAsText();
        break;
    }

    if (type != COL_OLE || mode != FORMAT_EXPORT)
        FreeBuffer(cell.data);
    return text;
}
