#pragma once
// The Jet 4 reader: 4096-byte pages, UTF-16 text. Jet 4 as Access 2000 to 2003 write it
// (.mdb) and as the ACE versions 12 to 17 keep it (.accdb of Access 2007 to 2019 and 365).

#include "reader/MdbParent.h"

class Mdb_Info : public MdbParent {
public:
    Mdb_Info();
    ~Mdb_Info() override;

    RowCells CrackRow(int64_t start, int64_t end) override;
    bool CrackRowInto(int64_t start, int64_t end, RowCells& cells) override;
    bool LoadCatalogLayout() override;
    bool IsNarrowText(int col, const RowCells& cells) override;
    std::u16string ReadMemoRow(RowCells& cells, int col, uint16_t flags, uint32_t lvalPage,
                               uint8_t row) override;
    std::u16string DecodeText(RowCells& cells, int col, int32_t page) override;
    bool ParseTableDef(int32_t page) override;

    // Decodes n bytes of compressed text (the value without its FF FE marker); the two bytes
    // after them must be readable and zero.
    std::u16string DecodeCompressedText(const uint8_t* bytes, int n);
    // A 17-byte Decimal value as text with the given scale.
    std::u16string FormatNumeric(const uint8_t* value, int scale);
};
