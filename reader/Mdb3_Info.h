/*
 * Jet 3 reader: an MdbParent that overrides row cracking, catalog layout, narrow-text checks, text
 * decoding, table-definition parsing and memo-row reading for this generation.
 */
#pragma once
// The Jet 3 reader (Access 97): 2048-byte pages, one byte per text character.

#include "reader/MdbParent.h"

class Mdb3_Info : public MdbParent {
public:
    Mdb3_Info();
    ~Mdb3_Info() override;

    RowCells CrackRow(int64_t start, int64_t end) override;
    bool CrackRowInto(int64_t start, int64_t end, RowCells& cells) override;
    bool LoadCatalogLayout() override;
    bool IsNarrowText(int col, const RowCells& cells) override;
    // Ignores the kind argument; every memo piece is taken from its row's first byte.
    std::u16string ReadMemoRow(RowCells& cells, int col, uint16_t flags, uint32_t lvalPage,
                               uint8_t row) override;
    std::u16string DecodeText(RowCells& cells, int col, int32_t page) override;
    bool ParseTableDef(int32_t page) override;
};
