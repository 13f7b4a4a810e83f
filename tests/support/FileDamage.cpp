/*
 * Builds a list of labelled, damaged copies of a database file for the corruption sweep, each
 * starting as a full copy of the original with one kind of damage applied. MakeDamagedCopies
 * checks the size, CDamager reads the page layout of the original once, and Make then runs each
 * damage routine in a fixed order; every routine calls Begin to append a fresh copy and edits only
 * that copy. All random choices come from one CSweepRandom seeded by the caller, so the same file
 * and seed give the same copies in the same order. The Offsets table chosen by generation says
 * where each header, definition and data-page field lies.
 */
#include "tests/support/FileDamage.h"

#include <algorithm>
#include <cstring>

namespace {

// Field positions of the two generations.
struct Offsets {
    // Page length in bytes; the tdef fields are byte offsets from the start of a table-definition
    // page, the data fields from the start of a data page, and entrySize is the bytes of one
    // column entry.
    uint32_t pageSize;
    size_t tdefRowCount;
    size_t tdefColumnCount;
    size_t tdefIndexCount;
    size_t tdefRealIndexCount;
    size_t tdefEntries;  // first column entry when there is no real index
    size_t entrySize;
    size_t entryLength;  // length field inside a column entry
    size_t dataRowCount;
    size_t dataSlots;
    size_t pageWord;  // Jet 3: the word that links the pieces of a long value (Jet 4 pieces
                      // begin with their link: row slot, 3-byte page)
};

// Values follow the field order of Offsets: Jet 4 keeps its definition column count at 45 and a
// data page's row count at 12, Jet 3 at 25 and 8.
const Offsets kJet4{4096, 16, 45, 47, 51, 63, 25, 23, 12, 14, 21};
const Offsets kJet3{2048, 12, 25, 27, 31, 43, 18, 16, 8, 10, 13};

// Little-endian 16-bit write; a write that would run past the end of the buffer, as after a cut,
// is dropped and the buffer is never grown.
void Put16(FileBytes& bytes, size_t at, uint16_t value)
{
    if (at + 2 <= bytes.size()) {
        bytes[at] = static_cast<unsigned char>(value);
        bytes[at + 1] = static_cast<unsigned char>(value >> 8);
    }
}

// Written as two independent halves, so near the end of the buffer only the low half may land.
void Put32(FileBytes& bytes, size_t at, uint32_t value)
{
    Put16(bytes, at, static_cast<uint16_t>(value));
    Put16(bytes, at + 2, static_cast<uint16_t>(value >> 16));
}

// Little-endian read that yields 0 unless both bytes lie inside the buffer.
uint16_t Get16(const FileBytes& bytes, size_t at)
{
    return at + 2 <= bytes.size() ? static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8)) : 0;
}

// Same rule per half: a read straddling the end keeps only the low half.
uint32_t Get32(const FileBytes& bytes, size_t at)
{
    return static_cast<uint32_t>(Get16(bytes, at)) | (static_cast<uint32_t>(Get16(bytes, at + 2)) << 16);
}

class CDamager {
public:
    // The layout is read from the undamaged original once, and every routine picks its pages from
    // it, never from a damaged copy. Any generation other than 3 uses the Jet 4 offsets.
    CDamager(const FileBytes& original, int generation, uint64_t seed)
        : m_original(original), m_o(generation == 3 ? kJet3 : kJet4), m_random(seed),
          m_layout(ReadLayout(original, generation))
    {
    }

    // Runs every damage routine once, in the order the copies end up in the list: three bit-flip
    // and three byte-run copies, page fills, swaps, cuts, the key, then chain loops and huge
    // counts. The list is moved out, so Make is meant to be called once per damager.
    std::vector<DamagedCopy> Make(const MemoReference* memo)
    {
        for (int n = 0; n < 3; ++n)
            BitFlips(n);
        for (int n = 0; n < 3; ++n)
            ByteRuns(n);
        // Page 2 always exists here, because MakeDamagedCopies requires at least four pages.
        FillPage("zero page 2 (object catalog)", 2, 0x00);
        FillPage("FFh page 2 (object catalog)", 2, 0xFF);
        FillPage("zero data page", RandomOf(m_layout.dataPages), 0x00);
        FillPage("FFh definition page", RandomOf(m_layout.definitionPages), 0xFF);
        FillPage("FFh data page", RandomOf(m_layout.dataPages), 0xFF);
        // RandomOf falls back to any non-header page when a list is empty, and SwapPages adds no
        // copy when both picks are the same page.
        SwapPages("swapped definition and data page", RandomOf(m_layout.definitionPages),
                  RandomOf(m_layout.dataPages));
        SwapPages("swapped random pages", RandomPage(), RandomPage());
        const uint64_t size = m_original.size();
        const uint64_t page = m_o.pageSize;
        // For a four-page Jet 4 file of 16384 bytes these are 8315, 14335, 12289, 4103, 1025 and
        // 61; the four-page minimum keeps size - page / 2 - 1 from wrapping, and Cut skips any
        // length not below the size.
        for (uint64_t length : {size / 2 + 123, size - page / 2 - 1, 3 * page + 1, page + 7, uint64_t{1025}, uint64_t{61}})
            Cut(length);
        {
            // A damaged key in the header: every page is then decoded into noise.
            FileBytes& bytes = Begin("encoding key damaged");
            // The low bit is forced, so the written value is never zero.
            Put32(bytes, 62, static_cast<uint32_t>(m_random.Next()) | 1u);
        }
        DefinitionLoops();
        // The memo loop needs a known reference, so it is made only when the caller passes one.
        if (memo != nullptr)
            MemoLoop(*memo);
        HugeDefinitionCounts();
        HugeRowTables();
        return std::move(m_copies);
    }

private:
    // Appends a full copy of the original under the label and returns its bytes. The reference
    // stays valid only until the next Begin, since push_back may reallocate m_copies, so each
    // routine finishes one copy before starting another.
    FileBytes& Begin(std::string label)
    {
        m_copies.push_back({std::move(label), m_original});
        return m_copies.back().bytes;
    }

    size_t PageStart(uint64_t page) const { return static_cast<size_t>(page * m_o.pageSize); }

    // Yields a page from 1 to pageCount - 1, so header page 0 is never picked; the four-page
    // minimum makes the bound at least 3.
    uint32_t RandomPage() { return static_cast<uint32_t>(1 + m_random.Below(m_layout.pageCount - 1)); }

    uint32_t RandomOf(const std::vector<uint32_t>& pages)
    {
        return pages.empty() ? RandomPage() : pages[m_random.Below(pages.size())];
    }

    // Sixteen single-bit flips in each of four random pages; pages may repeat, and a later flip
    // may undo an earlier one at the same bit.
    void BitFlips(int n)
    {
        FileBytes& bytes = Begin("bit flips #" + std::to_string(n));
        for (int pages = 0; pages < 4; ++pages) {
            const size_t start = PageStart(RandomPage());
            for (int flips = 0; flips < 16; ++flips) {
                const size_t at = start + m_random.Below(m_o.pageSize);
                bytes[at] ^= static_cast<unsigned char>(1u << m_random.Below(8));
            }
        }
    }

    void ByteRuns(int n)
    {
        FileBytes& bytes = Begin("byte runs #" + std::to_string(n));
        for (int runs = 0; runs < 6; ++runs) {
            const size_t start = PageStart(RandomPage());
            const size_t length = 4 + m_random.Below(96);
            // The run is 4 to 99 bytes and stays inside one page: with length 99 on a 4096-byte
            // page, at lies between start and start + 3996.
            const size_t at = start + m_random.Below(m_o.pageSize - length);
            for (size_t i = 0; i < length; ++i)
                bytes[at + i] = static_cast<unsigned char>(m_random.Next());
        }
    }

    void FillPage(std::string label, uint32_t page, unsigned char value)
    {
        // An out-of-range page adds no copy, so the number of copies can vary.
        if (page >= m_layout.pageCount)
            return;
        FileBytes& bytes = Begin(label + " (page " + std::to_string(page) + ")");
        std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(PageStart(page)), m_o.pageSize, value);
    }

    void SwapPages(const std::string& label, uint32_t a, uint32_t b)
    {
        if (a == b)
            return;
        FileBytes& bytes = Begin(label + " (" + std::to_string(a) + ", " + std::to_string(b) + ")");
        // a and b are distinct whole pages here, so the two ranges never overlap.
        std::swap_ranges(bytes.begin() + static_cast<std::ptrdiff_t>(PageStart(a)),
                         bytes.begin() + static_cast<std::ptrdiff_t>(PageStart(a) + m_o.pageSize),
                         bytes.begin() + static_cast<std::ptrdiff_t>(PageStart(b)));
    }

    void Cut(uint64_t length)
    {
        if (length >= m_original.size())
            return;
        FileBytes& bytes = Begin("cut at " + std::to_string(length) + " bytes");
        bytes.resize(static_cast<size_t>(length));
    }

    // A definition's chain of pages made to come back to its start: through its own link,
    // through a second definition page, and (for a definition that spans pages) from its
    // last page to its first.
    void DefinitionLoops()
    {
        const auto& defs = m_layout.definitionPages;
        if (defs.empty())
            return;
        {
            // With two or more definition pages the second is chosen; offset 4 of a definition
            // page is the next-page link that the walk below follows.
            const uint32_t t = defs.size() > 1 ? defs[1] : defs[0];
            FileBytes& bytes = Begin("definition chain loops on itself (page " + std::to_string(t) + ")");
            Put32(bytes, PageStart(t) + 4, t);
        }
        if (defs.size() >= 3) {
            const uint32_t a = defs[0];
            // The first and last definition pages are linked to each other, forming a two-page
            // cycle.
            const uint32_t b = defs[defs.size() - 1];
            FileBytes& bytes = Begin("definition chain loops through two pages (" + std::to_string(a) + ", " +
                                     std::to_string(b) + ")");
            Put32(bytes, PageStart(a) + 4, b);
            Put32(bytes, PageStart(b) + 4, a);
        }
        // Only the first definition page whose link is nonzero and inside the file is used. The
        // walk follows the original's links for at most 64 hops, so a chain that already loops
        // still ends, and the last page reached is linked back to t.
        for (uint32_t t : defs) {
            uint32_t next = Get32(m_original, PageStart(t) + 4);
            if (next == 0 || next >= m_layout.pageCount)
                continue;
            // Walk to the last page of the chain and link it back to the first.
            uint32_t last = next;
            for (int guard = 0; guard < 64; ++guard) {
                const uint32_t after = Get32(m_original, PageStart(last) + 4);
                if (after == 0 || after >= m_layout.pageCount)
                    break;
                last = after;
            }
            FileBytes& bytes = Begin("multi-page definition loops back (" + std::to_string(t) + " ... " +
                                     std::to_string(last) + ")");
            Put32(bytes, PageStart(last) + 4, t);
            break;
        }
    }

    // The memo reference is made a chain of three pages whose links run in a circle: the
    // long-value page it names, and two other pages given a copy of that page. Jet 3 links
    // them by the page word, Jet 4 by the link at the start of the value's row.
    void MemoLoop(const MemoReference& memo)
    {
        // ref is the file offset of the 12-byte reference; bytes 5 to 7 hold the 3-byte page
        // number of the long value and byte 4 its row slot, as read below.
        const size_t ref = PageStart(memo.dataPage) + memo.offset;
        if (ref + 12 > m_original.size())
            return;
        const uint32_t a = m_original[ref + 5] | (m_original[ref + 6] << 8) | (m_original[ref + 7] << 16);
        // No copy when the named page is 0 or lies past the file.
        if (a == 0 || a >= m_layout.pageCount)
            return;
        // b and c are the last two data pages other than a and the row's own page; with fewer than
        // two such pages no copy is made.
        std::vector<uint32_t> others;
        for (uint32_t p : m_layout.dataPages)
            if (p != a && p != memo.dataPage)
                others.push_back(p);
        if (others.size() < 2)
            return;
        const uint32_t b = others[others.size() - 1];
        const uint32_t c = others[others.size() - 2];
        FileBytes& bytes = Begin("memo chain loops through pages " + std::to_string(a) + ", " + std::to_string(b) +
                                 ", " + std::to_string(c));
        Put16(bytes, ref + 2, 0);  // flags: a chain of pages
        // b and c receive the original content of a, so each holds the same row at the same slot
        // and has its link at the same position.
        std::copy_n(m_original.begin() + static_cast<std::ptrdiff_t>(PageStart(a)), m_o.pageSize,
                    bytes.begin() + static_cast<std::ptrdiff_t>(PageStart(b)));
        std::copy_n(m_original.begin() + static_cast<std::ptrdiff_t>(PageStart(a)), m_o.pageSize,
                    bytes.begin() + static_cast<std::ptrdiff_t>(PageStart(c)));
        // Jet 3 links sit at the fixed page word; Jet 4 reads a's slot table instead. For example,
        // a slot value of 0x4F10 is flagged and becomes 0xF10, so link is 0xF11.
        size_t link = m_o.pageWord;
        if (m_o.pageSize == 4096) {
            // The row's start as the reader takes it: 12 bits when flagged or beyond the page.
            uint16_t start = Get16(m_original, PageStart(a) + m_o.dataSlots + 2 * m_original[ref + 4]);
            if ((start & 0x4000) != 0 || start > 4096)
                start &= 0xFFF;
            link = start + 1u;  // after the row slot byte of the link
        }
        // Writes the low 16 bits of the target page and, for Jet 4 when the third byte fits in the
        // page, bits 16 to 23; Jet 3 links carry only 16 bits.
        const auto putLink = [&](uint32_t from, uint32_t to) {
            Put16(bytes, PageStart(from) + link, static_cast<uint16_t>(to));
            if (m_o.pageSize == 4096 && link + 3 <= m_o.pageSize)
                bytes[PageStart(from) + link + 2] = static_cast<unsigned char>(to >> 16);
        };
        // The links run a to b, b to c and c back to a.
        putLink(a, b);
        putLink(b, c);
        putLink(c, a);
    }

    // Counts and lengths of the object catalog's definition and of a user table's: each
    // field on its own, then all of them at once.
    void HugeDefinitionCounts()
    {
        // Page 2 and the last definition page; the same page is damaged twice when page 2 is
        // itself the last definition page.
        std::vector<uint32_t> targets = {2};
        if (!m_layout.definitionPages.empty())
            targets.push_back(m_layout.definitionPages.back());
        for (uint32_t t : targets) {
            if (t >= m_layout.pageCount)
                continue;
            const size_t s = PageStart(t);
            const std::string where = " of definition page " + std::to_string(t);
            // Positions come from the original: column entries follow the real-index block, 12
            // bytes per real index for Jet 4 and 8 for Jet 3, with the count clamped to 64. With 2
            // real indexes on Jet 4, entries is s + 87, and 3 columns of 25 bytes put names at s +
            // 162.
            const uint32_t realIndexes = Get32(m_original, s + m_o.tdefRealIndexCount);
            const size_t entries = s + m_o.tdefEntries + (m_o.pageSize == 4096 ? 12 : 8) * std::min<uint32_t>(realIndexes, 64);
            const uint16_t columns = Get16(m_original, s + m_o.tdefColumnCount);
            const size_t names = entries + static_cast<size_t>(columns) * m_o.entrySize;
            // Each of these six lines makes its own copy with one field changed.
            Put16(Begin("huge column count" + where), s + m_o.tdefColumnCount, 0xFFFF);
            Put16(Begin("column count 255" + where), s + m_o.tdefColumnCount, 255);
            Put32(Begin("huge index count" + where), s + m_o.tdefIndexCount, 0x7FFFFFFF);
            Put32(Begin("huge real-index count" + where), s + m_o.tdefRealIndexCount, 0x7FFFFFFF);
            Put32(Begin("negative real-index count" + where), s + m_o.tdefRealIndexCount, 0xFFFFFFFF);
            Put32(Begin("huge row count" + where), s + m_o.tdefRowCount, 0xFFFFFFFF);
            {
                FileBytes& bytes = Begin("huge column lengths" + where);
                // Stops at the page end, so a large original column count cannot push writes
                // beyond the page.
                for (size_t i = 0; i < columns && entries + (i + 1) * m_o.entrySize <= s + m_o.pageSize; ++i)
                    Put16(bytes, entries + i * m_o.entrySize + m_o.entryLength, 0xFFFF);
            }
            {
                FileBytes& bytes = Begin("huge first name length" + where);
                // Jet 4 takes a 16-bit name length and Jet 3 one byte; Put16 and the size check
                // drop the write when names lies past the file.
                if (m_o.pageSize == 4096)
                    Put16(bytes, names, 0xFFFF);
                else if (names < bytes.size())
                    bytes[names] = 0xFF;
            }
            {
                // All four counts changed in one copy.
                FileBytes& bytes = Begin("every count huge" + where);
                Put16(bytes, s + m_o.tdefColumnCount, 0xFFFF);
                Put32(bytes, s + m_o.tdefIndexCount, 0x7FFFFFFF);
                Put32(bytes, s + m_o.tdefRealIndexCount, 0x00FFFFFF);
                Put32(bytes, s + m_o.tdefRowCount, 0xFFFFFFFF);
            }
        }
    }

    // A data page's row count and slot table: a huge count, slots past the page end, slots
    // all pointing at one place, and every slot marked deleted.
    void HugeRowTables()
    {
        if (m_layout.dataPages.empty())
            return;
        // One data page serves all five copies; rows is its original count and, raised to at least
        // 1, bounds the slot loops below.
        const uint32_t page = RandomOf(m_layout.dataPages);
        const size_t s = PageStart(page);
        const std::string where = " on data page " + std::to_string(page);
        const uint16_t rows = Get16(m_original, s + m_o.dataRowCount);
        Put16(Begin("huge row count" + where), s + m_o.dataRowCount, 0xFFFF);
        {
            FileBytes& bytes = Begin("row count and slots beyond the page" + where);
            // SlotOnPage lets the loop run to the page end, on Jet 4 slots 0 to 2040, each
            // pointing near the end: slot 0 at 4095, slot 6 at 4089, slot 7 at 4095 again.
            Put16(bytes, s + m_o.dataRowCount, 0x7FF);
            for (size_t slot = 0; SlotOnPage(slot); ++slot)
                Put16(bytes, s + m_o.dataSlots + 2 * slot, static_cast<uint16_t>(m_o.pageSize - 1 - (slot % 7)));
        }
        {
            FileBytes& bytes = Begin("every slot at one offset" + where);
            // 512 slots all copied from the first; the slot table then ends by byte 1038, inside
            // either page size.
            Put16(bytes, s + m_o.dataRowCount, 0x200);
            const uint16_t first = Get16(m_original, s + m_o.dataSlots);
            for (size_t slot = 0; slot < 0x200; ++slot)
                Put16(bytes, s + m_o.dataSlots + 2 * slot, first);
        }
        {
            FileBytes& bytes = Begin("slots FFFFh" + where);
            for (size_t slot = 0; slot < std::max<uint16_t>(rows, 1) && SlotOnPage(slot); ++slot)
                Put16(bytes, s + m_o.dataSlots + 2 * slot, 0xFFFF);
        }
        {
            FileBytes& bytes = Begin("random slots" + where);
            for (size_t slot = 0; slot < std::max<uint16_t>(rows, 1) && SlotOnPage(slot); ++slot)
                Put16(bytes, s + m_o.dataSlots + 2 * slot, static_cast<uint16_t>(m_random.Next()));
        }
    }

    // True while the slot's two bytes end inside the page.
    bool SlotOnPage(size_t slot) const { return m_o.dataSlots + 2 * slot + 2 <= m_o.pageSize; }

    const FileBytes& m_original;
    const Offsets m_o;
    CSweepRandom m_random;
    FileLayout m_layout;
    std::vector<DamagedCopy> m_copies;
};

}  // namespace

// One splitmix64 step: the state advances by a fixed increment and the result is mixed by two
// multiply-xorshift rounds, so a seed always yields the same sequence.
uint64_t CSweepRandom::Next()
{
    uint64_t z = (m_nState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Classifies pages by their first byte, 2 as definition and 1 as data, leaving any other type out;
// page 0 is skipped and a partial trailing page is not counted.
FileLayout ReadLayout(const FileBytes& bytes, int generation)
{
    FileLayout layout;
    layout.pageSize = generation == 3 ? 2048 : 4096;
    layout.pageCount = bytes.size() / layout.pageSize;
    for (uint64_t p = 1; p < layout.pageCount; ++p) {
        const unsigned char type = bytes[static_cast<size_t>(p * layout.pageSize)];
        if (type == 2)
            layout.definitionPages.push_back(static_cast<uint32_t>(p));
        else if (type == 1)
            layout.dataPages.push_back(static_cast<uint32_t>(p));
    }
    return layout;
}

std::vector<DamagedCopy> MakeDamagedCopies(const FileBytes& original, int generation, uint64_t seed,
                                           const MemoReference* memo)
{
    // Fewer than four whole pages yields no copies, which also keeps RandomPage's range and the
    // cut lengths valid.
    if (original.size() < 4u * (generation == 3 ? 2048u : 4096u))
        return {};
    return CDamager(original, generation, seed).Make(memo);
}
