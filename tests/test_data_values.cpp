// Data values of every column type, built from hand-made cells, and whole OLE objects and
// memos of real files.

#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <optional>
#include <vector>

#include "reader/DataValue.h"
#include "catalog/FrameCore.h"
#include "reader/Mdb3_Info.h"
#include "reader/Mdb_Info.h"
#include "tests/support/ScanSession.h"
#include "tests/support/TestData.h"
#include "reader/TextUtil.h"
#include "tests/support/ValueCells.h"

namespace {

struct DataCase {
    const char* what;
    int generation;
    uint8_t type;
    std::optional<Bytes> bytes;
    uint8_t nullFlag;
    DataKind kind;
    std::u16string text;  // DataValueText of the value
    bool blankInGrid = false;
    uint8_t scale = 0;
};

TEST(DataValues, EveryColumnType)
{
    const auto none = std::nullopt;
    const Bytes guid{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    const std::vector<DataCase> cases = {
        {"boolean set", 4, COL_BOOLEAN, none, 0, DataKind::Boolean, u"1"},
        {"boolean clear (the grid shows False)", 4, COL_BOOLEAN, none, 1, DataKind::Boolean, u"0", true},
        {"byte", 4, COL_BYTE, Bytes{0xC8}, 0, DataKind::Integer, u"200"},
        {"integer", 4, COL_INTEGER, LittleEndian(0xFFFE, 2), 0, DataKind::Integer, u"-2"},
        {"integer of length 4 is no value", 4, COL_INTEGER, LittleEndian(7, 4), 0, DataKind::Null, u"", true},
        {"long", 4, COL_LONG, LittleEndian(0x80000000u, 4), 0, DataKind::Integer, u"-2147483648"},
        {"null long", 4, COL_LONG, LittleEndian(5, 4), 1, DataKind::Null, u"", true},
        {"jet 3 long without data", 3, COL_LONG, none, 0, DataKind::Null, u"", true},
        // The grid shows six decimals (0.000345); the data value keeps every digit.
        {"double full precision", 4, COL_DOUBLE, OfDouble(0.000345134), 0, DataKind::Real, u"0.000345134"},
        {"double large", 4, COL_DOUBLE, OfDouble(1e300), 0, DataKind::Real, u"1e+300"},
        // 0.1f is 0.100000001490116...; its shortest form is 0.1.
        {"single shortest form", 4, COL_SINGLE, OfFloat(0.1f), 0, DataKind::Real, u"0.1"},
        {"currency -1 unit", 4, COL_CURRENCY, Bytes(8, 0xFF), 0, DataKind::Decimal, u"-0.0001"},
        // 2^63 - 1 units of 1/10000: every one of the 19 digits is kept.
        {"currency largest", 4, COL_CURRENCY, LittleEndian(0x7FFFFFFFFFFFFFFFull, 8), 0, DataKind::Decimal,
         u"922337203685477.5807"},
        // 2^64 = 18446744073709551616 with scale 4.
        {"decimal beyond a double", 4, COL_DECIMAL, OfDecimal(false, 0, 1, 0, 0), 0, DataKind::Decimal,
         u"1844674407370955.1616", false, 4},
        {"decimal 0.05", 4, COL_DECIMAL, OfDecimal(false, 0, 0, 0, 5), 0, DataKind::Decimal, u"0.05", false, 2},
        {"date at midnight keeps its time", 4, COL_DATETIME, OfDouble(38001.0), 0, DataKind::DateTime,
         u"2004-01-15 00:00:00"},
        {"time alone is on 30 December 1899", 4, COL_DATETIME, OfDouble(0.5), 0, DataKind::DateTime,
         u"1899-12-30 12:00:00"},
        {"date and time", 4, COL_DATETIME, OfDouble(-1.25), 0, DataKind::DateTime, u"1899-12-29 06:00:00"},
        {"date beyond 9999", 4, COL_DATETIME, OfDouble(2958466.0), 0, DataKind::Null, u"", true},
        {"binary", 4, COL_BINARY, Bytes{0x00, 0x7F, 0x80, 0xFF}, 0, DataKind::Binary, u"007F80FF"},
        {"empty binary", 4, COL_BINARY, Bytes{}, 0, DataKind::Binary, u""},
        {"guid", 4, COL_GUID, guid, 0, DataKind::Guid, u"{33221100-5544-7766-8899-AABBCCDDEEFF}"},
        {"text", 4, COL_TEXT, Bytes{0x48, 0x00, 0x69, 0x00}, 0, DataKind::Text, u"Hi"},
        {"one blank is a text, blank in the grid", 4, COL_TEXT, Bytes{0x20, 0x00}, 0, DataKind::Text, u" ", true},
        {"the text False is blank in the grid, as an unset Yes/No is", 4, COL_TEXT,
         Bytes{'F', 0, 'a', 0, 'l', 0, 's', 0, 'e', 0}, 0, DataKind::Text, u"False", true},
        {"null text", 4, COL_TEXT, Bytes{0x48, 0x00}, 1, DataKind::Null, u"", true},
        {"null OLE shows OLE in the grid", 4, COL_OLE, none, 1, DataKind::Null, u"", false},
        {"attachment shows the grid's word", 4, COL_ATTACHMENT, Bytes{1, 2}, 0, DataKind::Text, u"Attachement"},
        {"unknown type code is an empty text", 4, 13, Bytes{1, 2}, 0, DataKind::Text, u"", true},
        {"jet 3 has no GUID type", 3, COL_GUID, guid, 0, DataKind::Text, u"", true},
    };
    for (const DataCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<MdbParent> reader = MakeReader(c.generation);
        reader->Columns() = {MakeColumn(c.type, c.generation == 3, c.scale)};
        RowCells cells;
        cells.push_back(MakeCell(c.bytes, c.nullFlag));
        const DataValue value = ReadDataValue(*reader, 0, cells, 0);
        EXPECT_EQ(static_cast<int>(value.kind), static_cast<int>(c.kind));
        EXPECT_EQ(U16ToUtf8(DataValueText(value)), U16ToUtf8(c.text));
        EXPECT_EQ(value.blankInGrid, c.blankInGrid);
        EXPECT_EQ(cells[0].data, nullptr) << "the cell's bytes are released";
    }
}

// Loads a table of a real file through the frame core and returns the data values of one
// column, row by row, as the grid walks them.
std::vector<DataValue> ColumnValues(const std::string& file, const std::u16string& table, const std::u16string& column)
{
    CScanSession session(TestDataPath(file));
    CFrameCore& core = session.core;
    std::vector<DataValue> values;
    MdbParent& reader = *core.Reader();
    for (const TableEntry& entry : core.m_tableList) {
        if (entry.name != table)
            continue;
        reader.ParseTableDef(entry.id);
        int col = -1;
        for (size_t i = 0; i < reader.Columns().size(); ++i)
            if (reader.GetColumnName(static_cast<int>(i)) == column)
                col = static_cast<int>(i);
        if (col < 0)
            return values;
        for (int64_t b = 1; reader.GotoTablePage(entry.id, b); ++b) {
            const int32_t page = reader.m_nCurrentPage;
            for (int i = 0; i < reader.m_nPageRows; ++i) {
                RowCells cells = reader.GetRow(i);
                if (cells.empty() || cells[0].rowDeleted)
                    continue;
                values.push_back(ReadDataValue(reader, col, cells, page));
            }
        }
    }
    return values;
}

TEST(DataValues, WholeOleObjectOfAChainOfPages)
{
    // The one OLE value of MSP_PROJECTS in test2 states 22970 bytes in its reference. In the
    // Jet 4 file it lies in row 0 of six pages: five rows of 4076 bytes and one of 2614, each
    // beginning with a 4-byte link, so 5 x 4072 + 2610 = 22970 bytes of object. A reader that
    // kept the links or lost a page would give another size.
    for (const char* file : {"test2V2000.mdb", "test2V1997.mdb"}) {
        SCOPED_TRACE(file);
        const auto values = ColumnValues(file, u"MSP_PROJECTS", u"RESERVED_BINARY_DATA");
        ASSERT_FALSE(values.empty());
        size_t objects = 0;
        for (const DataValue& v : values) {
            if (v.kind != DataKind::Binary)
                continue;
            ++objects;
            EXPECT_EQ(v.bytes.size(), 22970u);
        }
        EXPECT_EQ(objects, 1u);
    }
}

}  // namespace
