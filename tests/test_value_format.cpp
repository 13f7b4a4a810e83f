// Field texts of every column type, built from hand-made cells.

#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <limits>
#include <cstring>
#include <locale>
#include <memory>
#include <optional>
#include <vector>

#include "reader/Mdb3_Info.h"
#include "reader/Mdb_Info.h"
#include "tests/support/ValueCells.h"

namespace {

// One cell formatted by a reader of the given generation: bytes left empty make a cell without a
// data block, length sets the cell's recorded size apart from the bytes, and scale only matters to
// decimal columns.
struct ValueCase {
    const char* what;
    int generation;
    uint8_t type;
    std::optional<Bytes> bytes;
    uint8_t nullFlag;
    std::optional<int32_t> length;
    int mode;
    std::u16string expected;
    uint8_t scale = 0;
};

const std::vector<ValueCase>& ValueCases()
{
    // A single std::nullopt serves both optional fields, since it converts to any std::optional.
    const auto none = std::nullopt;
    // The table is built once and returned by reference. Worked checks: eight FF bytes are -1 as a
    // 64-bit integer, and currency divides by 10^4, giving -0.0001. The decimal word-order case
    // expects 2^32 = 4294967296 at scale 3, that is 4294967.296. Dates count days from 12/30/1899,
    // with the fraction as the time of day; a zero fraction shows only the date and a zero day
    // only the time. For -1.25 the day is -1 and the .25 still adds six hours. For booleans the
    // null flag, not the bytes, carries the value: 0 is True.
    static const std::vector<ValueCase> cases = {
        {"boolean set bit", 4, COL_BOOLEAN, none, 0, none, FORMAT_DISPLAY, u"True"},
        {"boolean clear bit", 4, COL_BOOLEAN, none, 1, none, FORMAT_DISPLAY, u"False"},
        {"boolean export", 4, COL_BOOLEAN, none, 0, none, FORMAT_EXPORT, u"-1"},
        {"boolean export clear", 4, COL_BOOLEAN, none, 1, none, FORMAT_EXPORT, u"0"},
        {"boolean jet3 without data", 3, COL_BOOLEAN, none, 0, none, FORMAT_DISPLAY, u"True"},
        {"byte", 4, COL_BYTE, Bytes{0xFF}, 0, none, FORMAT_DISPLAY, u"255"},
        {"integer", 4, COL_INTEGER, LittleEndian(0xFFFE, 2), 0, none, FORMAT_DISPLAY, u"-2"},
        {"integer of length 4", 4, COL_INTEGER, LittleEndian(7, 4), 0, none, FORMAT_DISPLAY, u" "},
        {"long", 4, COL_LONG, LittleEndian(0x80000000u, 4), 0, none, FORMAT_DISPLAY, u"-2147483648"},
        {"null long", 4, COL_LONG, LittleEndian(5, 4), 1, none, FORMAT_DISPLAY, u" "},
        {"long without data", 4, COL_LONG, none, 0, 4, FORMAT_DISPLAY, u" "},
        {"single 1.5", 4, COL_SINGLE, OfFloat(1.5f), 0, none, FORMAT_DISPLAY, u"1.500000"},
        {"double -0.25", 4, COL_DOUBLE, OfDouble(-0.25), 0, none, FORMAT_DISPLAY, u"-0.250000"},
        {"double rounding", 4, COL_DOUBLE, OfDouble(444.555), 0, none, FORMAT_DISPLAY, u"444.555000"},
        {"double large", 4, COL_DOUBLE, OfDouble(1e20), 0, none, FORMAT_DISPLAY, u"100000000000000000000.000000"},
        {"double inf", 4, COL_DOUBLE, OfDouble(-std::numeric_limits<double>::infinity()), 0, none, FORMAT_DISPLAY, u"-inf"},
        {"single inf", 4, COL_SINGLE, OfFloat(std::numeric_limits<float>::infinity()), 0, none, FORMAT_DISPLAY, u"inf"},
        {"double nan", 4, COL_DOUBLE, LittleEndian(0xFFF8000000000000ull, 8), 0, none, FORMAT_DISPLAY, u"nan"},
        {"binary", 4, COL_BINARY, Bytes{0x00, 0x7F, 0x80, 0xFF}, 0, none, FORMAT_DISPLAY, u"0x007F80FF"},
        {"binary without data", 4, COL_BINARY, none, 0, 4, FORMAT_DISPLAY, u" "},
        {"binary too long", 4, COL_BINARY, Bytes(511, 0x11), 0, none, FORMAT_DISPLAY, u" "},
        {"binary too long jet3", 3, COL_BINARY, Bytes(256, 0x11), 0, none, FORMAT_DISPLAY, u" "},
        {"guid", 4, COL_GUID,
         Bytes{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}, 0,
         none, FORMAT_DISPLAY, u"{33221100-5544-7766-8899-AABBCCDDEEFF}"},
        {"currency -1", 4, COL_CURRENCY, Bytes(8, 0xFF), 0, none, FORMAT_DISPLAY, u"-0.0001"},
        {"currency 12.3456", 4, COL_CURRENCY, LittleEndian(123456, 8), 0, none, FORMAT_DISPLAY, u"12.3456"},
        {"currency zero", 4, COL_CURRENCY, LittleEndian(0, 8), 0, none, FORMAT_DISPLAY, u"0.0000"},
        {"currency -1.5", 4, COL_CURRENCY, LittleEndian(static_cast<uint64_t>(-15000), 8), 0, none, FORMAT_DISPLAY,
         u"-1.5000"},
        {"currency most negative", 3, COL_CURRENCY, LittleEndian(0x8000000000000000ull, 8), 0, none,
         FORMAT_DISPLAY, u"-922337203685477.5808"},
        {"decimal 0.05", 4, COL_DECIMAL, OfDecimal(false, 0, 0, 0, 5), 0, none, FORMAT_DISPLAY, u"0.05", 2},
        {"decimal 0", 4, COL_DECIMAL, OfDecimal(false, 0, 0, 0, 0), 0, none, FORMAT_DISPLAY, u"0", 0},
        {"decimal negative zero", 4, COL_DECIMAL, OfDecimal(true, 0, 0, 0, 0), 0, none, FORMAT_DISPLAY, u"-0.00", 2},
        {"decimal word order", 4, COL_DECIMAL, OfDecimal(true, 0, 0, 1, 0), 0, none, FORMAT_DISPLAY, u"-4294967.296",
         3},
        {"decimal 10^28 - 1", 4, COL_DECIMAL, OfDecimal(false, 0, 0x204FCE5E, 0x3E250261, 0x0FFFFFFF), 0, none,
         FORMAT_DISPLAY, u"9999999999999999999999999999"},
        {"decimal 10^28", 4, COL_DECIMAL, OfDecimal(false, 0, 0x204FCE5E, 0x3E250261, 0x10000000), 0, none,
         FORMAT_DISPLAY, u" "},
        {"decimal shorter than 17 bytes", 4, COL_DECIMAL, Bytes(16, 0), 0, none, FORMAT_DISPLAY, u" "},
        {"date 0.0", 4, COL_DATETIME, OfDouble(0.0), 0, none, FORMAT_DISPLAY, u"12/30/1899"},
        {"date 0.5", 4, COL_DATETIME, OfDouble(0.5), 0, none, FORMAT_DISPLAY, u"12:00:00"},
        {"date 1.5", 4, COL_DATETIME, OfDouble(1.5), 0, none, FORMAT_DISPLAY, u"12/31/1899 12:00:00"},
        {"date -1.25", 4, COL_DATETIME, OfDouble(-1.25), 0, none, FORMAT_DISPLAY, u"12/29/1899 06:00:00"},
        {"date leap day", 3, COL_DATETIME, OfDouble(36585.75), 0, none, FORMAT_DISPLAY, u"02/29/2000 18:00:00"},
        {"date 9999", 4, COL_DATETIME, OfDouble(2958465.0), 0, none, FORMAT_DISPLAY, u"12/31/9999"},
        {"date beyond 9999", 4, COL_DATETIME, OfDouble(2958466.0), 0, none, FORMAT_DISPLAY, u" "},
        {"date rounding to 24:00", 4, COL_DATETIME, OfDouble(1.9999999999), 0, none, FORMAT_DISPLAY, u" "},
        {"text", 4, COL_TEXT, Bytes{0x48, 0x00, 0x69, 0x00}, 0, none, FORMAT_DISPLAY, u"Hi"},
        {"null text", 4, COL_TEXT, Bytes{0x48, 0x00}, 1, none, FORMAT_DISPLAY, u" "},
        {"null text jet3", 3, COL_TEXT, none, 1, none, FORMAT_DISPLAY, u""},
        {"null ole", 4, COL_OLE, none, 1, none, FORMAT_DISPLAY, u"OLE"},
        {"ole export", 4, COL_OLE, Bytes{1, 2}, 0, none, FORMAT_EXPORT, u"OLE"},
        {"attachment", 4, COL_ATTACHMENT, Bytes{1, 2}, 0, none, FORMAT_DISPLAY, u"Attachement"},
        {"null attachment", 4, COL_ATTACHMENT, none, 1, none, FORMAT_DISPLAY, u" "},
        {"unknown type present", 4, 13, Bytes{0x41, 0x00}, 0, none, FORMAT_DISPLAY, u""},
        {"unknown type null", 4, 0x85, Bytes{0x41, 0x00}, 1, none, FORMAT_DISPLAY, u" "},
        {"guid in jet3", 3, COL_GUID, Bytes(16, 0x41), 0, none, FORMAT_DISPLAY, u""},
    };
    return cases;
}

}  // namespace

// Each case gets a fresh reader with a single column at index 0, so the cell is always looked up
// at column 0.
TEST(ValueFormat, EveryTypeGivesItsText)
{
    for (const ValueCase& c : ValueCases()) {
        SCOPED_TRACE(c.what);
        auto reader = MakeReader(c.generation);
        reader->Columns().push_back(MakeColumn(c.type, c.generation == 3, c.scale));
        RowCells cells;
        cells.push_back(MakeCell(c.bytes, c.nullFlag, c.length));
        // The mode picks between the display text and the export text (True against -1 for a
        // boolean).
        EXPECT_EQ(reader->FormatValue(0, cells, 5, c.mode), c.expected);
        // The value's block is released, except the object of an OLE column in export mode.
        const bool keeps = c.type == COL_OLE && c.mode == FORMAT_EXPORT && c.bytes;
        // The expected block state is derived from the case itself: only an OLE cell that has
        // bytes and is formatted for export keeps its data pointer.
        EXPECT_EQ(cells[0].data != nullptr, keeps);
    }
}

// The order of the two calls matters: the first call on column type 13 yields empty text and also
// changes the column's type code.
TEST(ValueFormat, UnknownTypeIsRetypedAsText)
{
    Mdb_Info reader;
    reader.Columns().push_back(MakeColumn(13, false));
    RowCells first;
    first.push_back(MakeCell(Bytes{0x41, 0x00}));
    // This empty result comes from the first call changing the column to COL_TEXT.
    EXPECT_EQ(reader.FormatValue(0, first, 5, FORMAT_DISPLAY), u"");
    EXPECT_EQ(reader.Columns()[0].TypeCode(), COL_TEXT);
    RowCells second;
    second.push_back(MakeCell(Bytes{0x41, 0x00}));
    // An identical cell is now read as UTF-16LE text: 41 00 is "A".
    EXPECT_EQ(reader.FormatValue(0, second, 5, FORMAT_DISPLAY), u"A");
}

// An index past the last column, or a row with no cells, gives empty text rather than an error.
TEST(ValueFormat, IndexBeyondTheColumnsGivesEmptyText)
{
    Mdb_Info reader;
    reader.Columns().push_back(MakeColumn(COL_BOOLEAN, false));
    RowCells cells(2);
    EXPECT_EQ(reader.FormatValue(1, cells, 5, FORMAT_DISPLAY), u"");
    RowCells none;
    EXPECT_EQ(reader.FormatValue(0, none, 5, FORMAT_DISPLAY), u"");
}

TEST(ValueFormat, DigitHelpers)
{
    Mdb_Info reader;
    // Digits are stored least significant first, one decimal digit per byte.
    uint8_t digits[20] = {3, 2, 1};  // 123
    uint8_t result[20] = {};
    // The product is added into result: 123 * 456 = 56088, shown with no decimals.
    reader.MultiplyDigits(digits, 456, result);
    EXPECT_EQ(reader.FormatDollarDigits(result, 0), u"$56088");
    // A second multiply adds another 56088, so result holds 112176, which is 1121.76 at scale 2.
    reader.MultiplyDigits(digits, 456, result);
    EXPECT_EQ(reader.FormatDollarDigits(result, 2), u"$1121.76");
    // At scale 4 the three digits are padded with leading zeros after the point.
    EXPECT_EQ(reader.FormatDollarDigits(digits, 4), u"$0.0123");

    // A digit of 12 is out of range; normalizing carries the excess upward.
    uint8_t carries[20] = {12, 9, 0};
    // 12 leaves 2 and carries 1; then 9 + 1 = 10 leaves 0 and carries 1. The value 12 + 90 = 102
    // is unchanged.
    reader.NormalizeDigits(carries);
    EXPECT_EQ(carries[0], 2);
    EXPECT_EQ(carries[1], 0);
    EXPECT_EQ(carries[2], 1);

    // Trailing zeros after the point are cut in place.
    char text[] = "12.3400";
    reader.TrimDecimalText(text, static_cast<int>(std::strlen(text)));
    EXPECT_STREQ(text, "12.34");
    // When only zeros follow the point, the point goes too.
    char whole[] = "15.000";
    reader.TrimDecimalText(whole, static_cast<int>(std::strlen(whole)));
    EXPECT_STREQ(whole, "15");

    // The 17-byte decimal holding 12345 at scale 3 reads as 12.345.
    const Bytes decimal = OfDecimal(false, 0, 0, 0, 12345);
    EXPECT_EQ(reader.FormatNumeric(decimal.data(), 3), u"12.345");
}

namespace {
// A numeric punctuation with a decimal comma and digit grouping, for a global C++ locale.
struct CommaPunct : std::numpunct<char> {
    // Decimal comma, dot as thousands separator, and groups of three, so any formatting that uses
    // the global C++ locale would print 1.234,5.
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};
}  // namespace

TEST(ValueFormat, TextsDoNotFollowTheProcessLocale)
{
    // The process runs under a real locale with a decimal comma (scripts/install-deps.sh
    // generates de_DE.UTF-8), and the global C++ locale gets one as well.
    const std::string savedC = std::setlocale(LC_ALL, nullptr);
    const char* chosen = nullptr;
    // Systems spell the German UTF-8 locale either way; the first name that setlocale accepts is
    // kept.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8"})
        if (std::setlocale(LC_ALL, name) != nullptr) {
            chosen = name;
            break;
        }
    ASSERT_NE(chosen, nullptr) << "no de_DE.UTF-8 locale: run scripts/install-deps.sh";
    // The decimal point is copied now, since the struct that localeconv returns may be overwritten
    // by later locale calls.
    const std::string decimalPoint = std::localeconv()->decimal_point;
    // The C locale is restored before the assertion can end the test, so a failure does not leave
    // the comma locale in place for later tests.
    if (decimalPoint != ",")
        std::setlocale(LC_ALL, savedC.c_str());
    ASSERT_EQ(decimalPoint, ",") << chosen << " has no decimal comma";
    // std::locale::global returns the previous global locale, which is kept for the restore at the
    // end.
    const std::locale savedCpp = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));

    Mdb_Info reader;
    reader.Columns().push_back(MakeColumn(COL_DOUBLE, false));
    reader.Columns().push_back(MakeColumn(COL_CURRENCY, false));
    reader.Columns().push_back(MakeColumn(COL_DATETIME, false));
    reader.Columns().push_back(MakeColumn(COL_LONG, false));
    RowCells cells;
    cells.push_back(MakeCell(OfDouble(1234.5)));
    cells.push_back(MakeCell(LittleEndian(12345678, 8)));
    cells.push_back(MakeCell(OfDouble(38001.75)));
    cells.push_back(MakeCell(LittleEndian(1234567, 4)));
    // Every text below must still use a dot and no grouping, whatever the C and C++ locales say.
    EXPECT_EQ(reader.FormatValue(0, cells, 5, FORMAT_DISPLAY), u"1234.500000");
    // 12345678 units of currency divided by 10^4 give 1234.5678.
    EXPECT_EQ(reader.FormatValue(1, cells, 5, FORMAT_DISPLAY), u"1234.5678");
    // Day 38001 is 01/15/2004, and .75 of a day is 18:00:00.
    EXPECT_EQ(reader.FormatValue(2, cells, 5, FORMAT_DISPLAY), u"01/15/2004 18:00:00");
    EXPECT_EQ(reader.FormatValue(3, cells, 5, FORMAT_DISPLAY), u"1234567");

    // Both locales go back in the reverse order of their change; a failed EXPECT above does not
    // skip this, unlike the ASSERTs earlier.
    std::locale::global(savedCpp);
    std::setlocale(LC_ALL, savedC.c_str());
}
