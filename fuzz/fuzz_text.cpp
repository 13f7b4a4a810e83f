// Text target: the text decoders and the single-value formatters on value bytes. The first
// input byte picks the operation (low three bits) and the generation (bit 3: Jet 3):
//   0  DecodeText of a cell holding the bytes
//   1  DecodeCompressedText of the bytes (Jet 4)
//   2  IsNarrowText of a cell holding the bytes
//   3  ReadMemoText: the next two bytes give the reference's page offset, the rest is page 1
//      (which holds the 12-byte reference) and the long-value pages after it
//   4  FormatValue of one cell: the next byte gives the column type, the next the scale,
//      the rest is the value
// anything else: FormatValue of one fixed column whose bytes are the value, in both modes.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/FixedTables.h"
#include "reader/Mdb3_Info.h"
#include "reader/Mdb_Info.h"
#include "fuzz/MemoryFile.h"

namespace {

std::unique_ptr<MdbParent> MakeReader(bool jet3)
{
    if (jet3)
        return std::make_unique<Mdb3_Info>();
    return std::make_unique<Mdb_Info>();
}

RowCells CellOf(const uint8_t* bytes, size_t size)
{
    RowCells cells(1);
    cells[0].TakeBytes(bytes, static_cast<int32_t>(size));
    cells[0].length = static_cast<int32_t>(size);
    return cells;
}

void FormatOne(MdbParent& reader, uint8_t type, uint8_t scale, bool fixed, const uint8_t* bytes, size_t size)
{
    InstallColumns(reader, {{type, 0, fixed, 0, 0, static_cast<uint16_t>(size), scale}});
    for (int mode : {FORMAT_DISPLAY, FORMAT_EXPORT}) {
        RowCells cells = CellOf(bytes, size);
        (void)reader.FormatValue(0, cells, 1, mode);
        reader.FreeBuffer(cells[0].data);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 70000)
        return 0;
    const uint8_t op = data[0] & 7;
    const bool jet3 = (data[0] & 8) != 0;
    const uint8_t* rest = data + 1;
    const size_t n = size - 1;
    std::unique_ptr<MdbParent> reader = MakeReader(jet3);

    switch (op) {
    case 0: {
        RowCells cells = CellOf(rest, n);
        (void)reader->DecodeText(cells, 0, 1);
        break;
    }
    case 1: {
        // The decoder may rely on two zero bytes after the value, as every cell has them.
        std::vector<uint8_t> padded(rest, rest + n);
        padded.resize(n + 2, 0);
        (void)Mdb_Info().DecodeCompressedText(padded.data(), static_cast<int>(n));
        break;
    }
    case 2: {
        RowCells cells = CellOf(rest, n);
        (void)reader->IsNarrowText(0, cells);
        break;
    }
    case 3: {
        if (n < 2)
            return 0;
        static CMemoryFile file;
        if (!file.Write(BuildImage(jet3 ? 3 : 4, rest + 2, n - 2)) || !reader->OpenFile(file.Path()))
            return 0;
        reader->ScanAllPages();
        InstallColumns(*reader, {{COL_MEMO, 0, false, 0, 0, 0}});
        RowCells cells(1);
        cells[0].pageOffset = rest[0] | (rest[1] << 8);
        if (reader->m_nPageCount > 1)
            cells[0].TakeBytes(reader->PageBuffer(), 12);
        cells[0].length = 12;
        (void)reader->ReadMemoText(0, cells, 1);
        break;
    }
    case 4:
        if (n < 2)
            return 0;
        FormatOne(*reader, rest[0], rest[1], rest[0] < COL_BINARY || rest[0] > COL_MEMO, rest + 2, n - 2);
        break;
    default: {
        static const uint8_t kTypes[] = {COL_BYTE, COL_INTEGER, COL_LONG, COL_CURRENCY, COL_SINGLE,
                                         COL_DOUBLE, COL_DATETIME, COL_GUID, COL_DECIMAL};
        const uint8_t type = kTypes[(data[0] >> 4) % sizeof kTypes];
        FormatOne(*reader, type, static_cast<uint8_t>(data[0] >> 4), true, rest, n);
        break;
    }
    }
    return 0;
}
