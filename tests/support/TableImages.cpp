/*
 * Builds Jet database images in memory for reader tests. CJetImage holds zero-filled pages of 2048
 * bytes for generation 3 and 4096 bytes otherwise. BuildDefinition lays out a table definition
 * from a TableSpec, and PlaceDefinition spreads it over a chain of pages. PlaceDataPage packs rows
 * made by Jet3Row or Jet4Row from the page end downward and fills in the slot table. Open writes
 * the image to a temporary file, opens it with the reader for its generation and scans all pages;
 * Write only writes the file.
 */
#include "tests/support/TableImages.h"

#include <algorithm>
#include <cstring>

#include "reader/Mdb3_Info.h"
#include "reader/Mdb_Info.h"
#include "tests/support/TestData.h"

namespace {

void Put16(Bytes& b, size_t pos, uint16_t v)
{
    // The buffer grows as needed, so a builder can append by writing at b.size().
    if (b.size() < pos + 2)
        b.resize(pos + 2);
    b[pos] = static_cast<uint8_t>(v);
    b[pos + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32(Bytes& b, size_t pos, uint32_t v)
{
    Put16(b, pos, static_cast<uint16_t>(v));
    Put16(b, pos + 2, static_cast<uint16_t>(v >> 16));
}

void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

Bytes MaskBytes(uint16_t rowCols, const std::vector<uint16_t>& present)
{
    // One bit per column, rounded up: 9 columns give 2 bytes. With 0 columns, (-1)/8 truncates to
    // 0, so the mask is still 1 byte.
    Bytes mask(static_cast<size_t>((static_cast<int>(rowCols) - 1) / 8 + 1), 0);
    for (uint16_t n : present)
        if (n / 8u < mask.size())
            mask[n / 8] |= static_cast<uint8_t>(1u << (n % 8));
    return mask;
}

}  // namespace

TableSpec IdAndNameTable()
{
    TableSpec t;
    ColumnSpec id;
    id.name = u"Id";
    id.type = COL_LONG;
    ColumnSpec name;
    name.name = u"Name";
    name.type = COL_TEXT;
    name.number = 1;
    name.fixed = false;
    name.length = 50;
    t.columns = {id, name};
    return t;
}

Bytes Le32(uint32_t v)
{
    Bytes b;
    Put32(b, 0, v);
    return b;
}

Bytes Ascii(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes Utf16(const std::u16string& text)
{
    Bytes out;
    for (char16_t c : text) {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
    return out;
}

Bytes CellBytes(const RowCell& cell)
{
    // A cell without data gives no bytes, whatever its length says.
    if (!cell.data)
        return {};
    return Bytes(cell.data.get(), cell.data.get() + cell.length);
}

CJetImage::CJetImage(int generation, size_t pages)
    : m_nGeneration(generation), m_nPageSize(generation == 3 ? 2048 : 4096), m_bytes(pages * m_nPageSize, 0)
{
}

Bytes CJetImage::BuildDefinition(const TableSpec& t) const
{
    const bool jet3 = m_nGeneration == 3;
    Bytes d(jet3 ? 43 : 63, 0);
    // Byte 0 is 2, the same type byte that PlaceDefinition stamps on every definition page.
    d[0] = 2;
    // A negative indexCount means the number of index entries is used; any other value is written
    // even when it disagrees with them.
    const uint32_t indexCount = t.indexCount >= 0 ? static_cast<uint32_t>(t.indexCount) : static_cast<uint32_t>(t.indexes.size());
    const uint32_t realCount = static_cast<uint32_t>(t.columnMaps.size());
    Put32(d, jet3 ? 12 : 16, t.rowCount);
    Put16(d, jet3 ? 25 : 45, static_cast<uint16_t>(t.columns.size()));
    Put32(d, jet3 ? 27 : 47, indexCount);
    Put32(d, jet3 ? 31 : 51, realCount);
    // For each real index (each column map), 8 or 12 zero bytes are reserved after the head.
    d.resize(d.size() + realCount * (jet3 ? 8 : 12), 0);

    for (const ColumnSpec& c : t.columns) {
        Bytes e(jet3 ? 18 : 25, 0);
        e[0] = c.type;
        Put16(e, jet3 ? 1 : 5, c.number);
        Put16(e, jet3 ? 3 : 7, c.varIndex);
        // A negative sort key falls back to the column number.
        if (!jet3)
            Put16(e, 9, static_cast<uint16_t>(c.sortKey >= 0 ? c.sortKey : c.number));
        e[jet3 ? 13 : 15] = c.fixed ? 0x13 : 0x12;
        Put16(e, jet3 ? 14 : 21, c.fixedOffset);
        Put16(e, jet3 ? 16 : 23, c.length);
        Append(d, e);
    }
    for (const ColumnSpec& c : t.columns) {
        if (jet3) {
            // The stored length can be overridden. Jet 3 stores one byte per character (its low
            // byte) and a one-byte length. Jet 4 stores UTF-16 with a length in bytes, so "Name"
            // gives 8.
            d.push_back(static_cast<uint8_t>(c.storedNameLength >= 0 ? c.storedNameLength : c.name.size()));
            for (char16_t ch : c.name)
                d.push_back(static_cast<uint8_t>(ch));
        } else {
            const size_t at = d.size();
            Put16(d, at, static_cast<uint16_t>(c.storedNameLength >= 0 ? c.storedNameLength : 2 * c.name.size()));
            for (char16_t ch : c.name)
                Put16(d, d.size(), ch);
        }
    }
    for (const auto& map : t.columnMaps) {
        Bytes m;
        if (!jet3)
            Put32(m, 0, 0x783);
        // Ten slots, each a u16 column number and a zero byte, with 0xFFFF in unused slots.
        // Padding makes each map entry 39 bytes for Jet 3 and 4 + 30 + 18 = 52 bytes for Jet 4.
        for (int j = 0; j < 10; ++j) {
            const size_t at = m.size();
            Put16(m, at, j < static_cast<int>(map.size()) ? map[static_cast<size_t>(j)] : 0xFFFF);
            m.push_back(0);
        }
        m.resize(m.size() + (jet3 ? 9 : 18), 0);
        Append(d, m);
    }
    for (const IndexSpec& x : t.indexes) {
        // Index entries are 20 or 28 bytes, with the real index number at offset 4 or 8 and the
        // type at offset 19 or 23.
        Bytes e(jet3 ? 20 : 28, 0);
        Put32(e, jet3 ? 4 : 8, static_cast<uint32_t>(x.real));
        e[jet3 ? 19 : 23] = x.type;
        Append(d, e);
    }
    for (const IndexSpec& x : t.indexes) {
        if (jet3) {
            d.push_back(static_cast<uint8_t>(x.name.size()));
            for (char16_t ch : x.name)
                d.push_back(static_cast<uint8_t>(ch));
        } else {
            Put16(d, d.size(), static_cast<uint16_t>(2 * x.name.size()));
            for (char16_t ch : x.name)
                Put16(d, d.size(), ch);
        }
    }
    // Padding to a whole page lets the first page take a full page-size copy.
    if (d.size() < m_nPageSize)
        d.resize(m_nPageSize, 0);
    return d;
}

void CJetImage::PlaceDefinition(const Bytes& definition, const std::vector<uint32_t>& pages)
{
    // The first page takes the first page size of bytes whole. Each later page keeps 8 header
    // bytes and carries page-size minus 8 more, so Jet 4 page k reads from 4096 + (k-1)*4088.
    const size_t tail = m_nPageSize - 8;
    for (size_t k = 0; k < pages.size(); ++k) {
        uint8_t* p = Page(pages[k]);
        if (k == 0) {
            std::memcpy(p, definition.data(), std::min<size_t>(m_nPageSize, definition.size()));
        } else {
            const size_t from = m_nPageSize + (k - 1) * tail;
            if (from < definition.size())
                std::memcpy(p + 8, definition.data() + from, std::min(tail, definition.size() - from));
        }
        // The type byte and the next-page link at offset 4 are written after the copy, over the
        // definition's own bytes there. The last page links to 0.
        p[0] = 2;
        const uint32_t next = k + 1 < pages.size() ? pages[k + 1] : 0;
        std::memcpy(p + 4, Le32(next).data(), 4);
    }
}

void CJetImage::PlaceDataPage(uint32_t page, uint32_t owner, const std::vector<Bytes>& rows,
                              const std::vector<uint16_t>& flags)
{
    uint8_t* p = Page(page);
    const bool jet3 = m_nGeneration == 3;
    p[0] = 1;
    std::memcpy(p + 4, Le32(owner).data(), 4);
    const size_t countAt = jet3 ? 8 : 12;
    // The row count sits at offset 8 (Jet 3) or 12 (Jet 4), with the slot table right after it.
    p[countAt] = static_cast<uint8_t>(rows.size());
    p[countAt + 1] = static_cast<uint8_t>(rows.size() >> 8);
    size_t end = m_nPageSize;
    for (size_t i = 0; i < rows.size(); ++i) {
        const size_t start = end - rows[i].size();
        std::memcpy(p + start, rows[i].data(), rows[i].size());
        // Slot i holds the row's start ORed with flags[i], or with 0 when flags is shorter. For
        // Jet 4 rows of 10 and 20 bytes, the starts are 4086 and 4066.
        const uint16_t entry = static_cast<uint16_t>(start | (i < flags.size() ? flags[i] : 0));
        p[countAt + 2 + 2 * i] = static_cast<uint8_t>(entry);
        p[countAt + 3 + 2 * i] = static_cast<uint8_t>(entry >> 8);
        end = start;
    }
}

uint16_t CJetImage::RowStart(uint32_t page, int slot)
{
    const uint8_t* p = Page(page);
    const size_t at = (m_nGeneration == 3 ? 10 : 14) + 2 * static_cast<size_t>(slot);
    // The masks, 0x7FF for 2048-byte pages and 0xFFF for 4096-byte pages, drop the flag bits and
    // keep the start offset.
    return static_cast<uint16_t>((p[at] | (p[at + 1] << 8)) & (m_nGeneration == 3 ? 0x7FF : 0xFFF));
}

std::unique_ptr<MdbParent> CJetImage::Open() const
{
    std::unique_ptr<MdbParent> reader;
    if (m_nGeneration == 3)
        reader = std::make_unique<Mdb3_Info>();
    else
        reader = std::make_unique<Mdb_Info>();
    // Returns null when the reader cannot open the written file; otherwise every page is scanned
    // before the reader is returned.
    if (!reader->OpenFile(WriteTempFile(m_bytes)))
        return nullptr;
    reader->ScanAllPages();
    return reader;
}

std::string CJetImage::Write() const
{
    return WriteTempFile(m_bytes);
}

Bytes Jet4Row(uint16_t rowCols, const Bytes& fixedArea, const std::vector<Bytes>& varValues,
              const std::vector<uint16_t>& present)
{
    Bytes row;
    Put16(row, 0, rowCols);
    Append(row, fixedArea);
    std::vector<uint16_t> offsets;
    for (const Bytes& v : varValues) {
        // Offsets count from the row start, the 2-byte column count included. A 4-byte fixed area
        // and one 3-byte value give the offsets 6 and 9, written as 9, 6, then the count 1.
        offsets.push_back(static_cast<uint16_t>(row.size()));
        Append(row, v);
    }
    offsets.push_back(static_cast<uint16_t>(row.size()));
    // Offsets from the last (end of data) up to off[0], then the count and the mask.
    for (size_t k = offsets.size(); k-- > 0;)
        Put16(row, row.size(), offsets[k]);
    Put16(row, row.size(), static_cast<uint16_t>(varValues.size()));
    Append(row, MaskBytes(rowCols, present));
    return row;
}

Bytes Jet3Row(uint8_t rowCols, const Bytes& fixedArea, const std::vector<Bytes>& varValues,
              const std::vector<uint16_t>& present)
{
    Bytes body;
    body.push_back(rowCols);
    Append(body, fixedArea);
    std::vector<size_t> offsets;
    for (const Bytes& v : varValues) {
        offsets.push_back(body.size());
        Append(body, v);
    }
    const size_t eod = body.size();
    const Bytes mask = MaskBytes(rowCols, present);
    const int64_t varCount = static_cast<int64_t>(varValues.size());
    // The number of segment bytes that the reader works out for a row of this size.
    int64_t jumps = 0;
    // Tries jump counts 0 to 7. Each candidate gives the row length it would produce, a limit
    // derived from that length, and the number of 256-byte steps below the limit. The first
    // candidate equal to its own step count is used. With eod 20, one variable value and a 1-byte
    // mask, candidate 0 gives length 24 and limit 20, takes no step, and is chosen.
    for (int64_t candidate = 0; candidate < 8; ++candidate) {
        const int64_t length = static_cast<int64_t>(eod) + 1 + varCount + candidate + 1 + static_cast<int64_t>(mask.size());
        const int64_t limit = (length - 1) - static_cast<int64_t>(mask.size()) - 1 - varCount;
        int64_t pos = 0;
        int64_t counted = 0;
        while (pos + 256 < limit - counted) {
            pos += 256;
            ++counted;
        }
        if (counted == candidate) {
            jumps = candidate;
            break;
        }
    }
    Bytes row = body;
    // The end offset and the value offsets are stored as one byte each, keeping only their low
    // byte.
    row.push_back(static_cast<uint8_t>(eod));
    for (size_t k = offsets.size(); k-- > 0;)
        row.push_back(static_cast<uint8_t>(offsets[k]));
    for (int64_t j = 0; j < jumps; ++j)
        row.push_back(static_cast<uint8_t>(jumps - j));
    row.push_back(static_cast<uint8_t>(varCount));
    Append(row, mask);
    return row;
}
