#pragma once
// Building blocks of the field texts. Every text here is made without the C library's
// formatting or the process locale, so a value reads the same on every machine.
//
// The texts are ASCII, so each builder appends to a UTF-16 string or, for output that goes
// out as UTF-8 without a detour, to a byte string; both give the same characters.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The one rule of a blank cell: its display text is empty, one blank (the text of a missing
// value) or "False" (a Yes/No cell that is not set, or a text that reads the same). A row whose
// cells are all blank takes no line in the record list, and `records` and a save leave it out
// as well. The same rule for the UTF-16 texts of FormatValue and the UTF-8 texts of CRowTexts.
inline bool IsBlankCellText(std::u16string_view text)
{
    return text.empty() || text == u" " || text == u"False";
}
inline bool IsBlankCellText(std::string_view text)
{
    return text.empty() || text == " " || text == "False";
}

// Signed decimal integer ("-12", "0"); DecimalText (TextUtil.h) gives the same as UTF-16.
void AppendDecimal(std::string& out, int64_t value);

// A double with six decimals after a '.' point, as the fixed notation of printf shows it
// (correctly rounded from the exact binary value); "inf", "-inf" and "nan" otherwise.
void AppendFixedSix(std::u16string& out, double value);
void AppendFixedSix(std::string& out, double value);

// "0x" followed by two upper-case hexadecimal digits per byte, in stored order.
std::u16string BinaryText(const uint8_t* bytes, int32_t count);
void AppendBinaryText(std::string& out, const uint8_t* bytes, int32_t count);

// The 16 bytes of a GUID in registry form: {33221100-5544-7766-8899-AABBCCDDEEFF} for the
// bytes 00 11 22 ... FF (the first three fields are stored little-endian).
std::u16string GuidText(const uint8_t* bytes);
void AppendGuidText(std::string& out, const uint8_t* bytes);

// The 8-byte two's complement currency value (units of 1/10000) as "-12.3456".
std::u16string CurrencyText(const uint8_t* bytes);
void AppendCurrencyText(std::string& out, const uint8_t* bytes);
void AppendCurrencyText(std::u16string& out, const uint8_t* bytes);

// The 17-byte Decimal value (sign byte, then four 32-bit little-endian words stored most
// significant first) with `scale` digits after the point; " " for a magnitude of 10^28 or
// more, which no stored Decimal can hold.
std::u16string DecimalText(const uint8_t* bytes, int scale);
void AppendDecimalText(std::string& out, const uint8_t* bytes, int scale);

// A date/time value (days since 30 December 1899, time of day as the fraction) as
// "MM/DD/YYYY", "HH:MM:SS" (on 30 December 1899) or "MM/DD/YYYY HH:MM:SS"; " " when the
// value lies outside the years 0 to 9999 or its time rounds up to 24:00:00.
std::u16string DateTimeText(double value);
void AppendDateTimeText(std::string& out, double value);
// The same text written into `buffer` (at least 20 bytes); returns its length.
size_t DateTimeTextChars(double value, char* buffer);

// Jet 4 text bytes as UTF-16 code units, written to `out`; returns the number of units.
// Plain text is UTF-16LE up to the first zero unit, an odd last byte a unit of its own: at
// most (count + 1) / 2 units. Compressed text (the bytes after the FF FE marker) gives at
// most n units. Neither reads beyond the value's own bytes.
size_t PlainTextUnits(const uint8_t* bytes, int32_t count, char16_t* out);
size_t CompressedTextUnits(const uint8_t* bytes, int n, char16_t* out);
// The Jet 4 text value of `count` bytes (compressed when it starts with FF FE) into `out`,
// whose room is reused.
void AssignJet4Text(std::u16string& out, const uint8_t* bytes, int32_t count);
