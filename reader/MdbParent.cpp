// Reader construction, the database file, page geometry and page reading.

#include "reader/MdbParent.h"

#include <algorithm>
#include <cstring>

#include "reader/Mdb3_Info.h"
#include "reader/Mdb_Info.h"
#include "reader/PageShape.h"

MdbParent::MdbParent(int generation, uint32_t pageSize)
    : m_pPageBuffer(std::make_unique<uint8_t[]>(pageSize)), m_nGeneration(generation), m_nPageSize(pageSize),
      m_format(JetFormatOf(generation))
{
}

MdbParent::~MdbParent() = default;

Mdb_Info::Mdb_Info() : MdbParent(4, kJet4Format.pageSize) {}
Mdb_Info::~Mdb_Info() = default;
Mdb3_Info::Mdb3_Info() : MdbParent(3, kJet3Format.pageSize) {}
Mdb3_Info::~Mdb3_Info() = default;

namespace {

// Where a field of the table-definition header lies in the header copy.
uint32_t HeaderCopyAt(const JetFormat& format, uint32_t definitionOffset)
{
    return definitionOffset - format.tdefHeaderAt;
}

}  // namespace

uint32_t MdbParent::TdefRowCount() const
{
    const uint8_t* header = m_nGeneration == 3 ? m_tdefHeader3.data() : m_tdefHeader4.data();
    return ReadU32(header + HeaderCopyAt(m_format, m_format.tdefRowCountAt));
}

uint16_t MdbParent::TdefColumnCount() const
{
    const uint8_t* header = m_nGeneration == 3 ? m_tdefHeader3.data() : m_tdefHeader4.data();
    return ReadU16(header + HeaderCopyAt(m_format, m_format.tdefColumnCountAt));
}

uint16_t MdbParent::TdefMaxColumns() const
{
    const uint8_t* header = m_nGeneration == 3 ? m_tdefHeader3.data() : m_tdefHeader4.data();
    return ReadU16(header + HeaderCopyAt(m_format, m_format.tdefMaxColumnsAt));
}

void MdbParent::SetTdefColumnCount(uint16_t count)
{
    uint8_t* header = m_nGeneration == 3 ? m_tdefHeader3.data() : m_tdefHeader4.data();
    WriteU16(header + HeaderCopyAt(m_format, m_format.tdefColumnCountAt), count);
}

std::unique_ptr<MdbParent> MdbParent::OpenSibling() const
{
    std::unique_ptr<MdbParent> reader;
    if (m_nGeneration == 3)
        reader = std::make_unique<Mdb3_Info>();
    else
        reader = std::make_unique<Mdb_Info>();
    if (!reader->m_file.ShareOpenFile(m_file))
        return nullptr;
    reader->m_nEncodingKey = m_nEncodingKey;
    reader->m_pPageCipher = PageCipherCopy();
    reader->SetCodePage(CodePage());
    reader->m_nFileLength = m_nFileLength;
    reader->m_nPageCount = m_nPageCount;
    reader->m_nBaseOffset = m_nBaseOffset;
    reader->m_tdefHeader3 = m_tdefHeader3;
    reader->m_tdefHeader4 = m_tdefHeader4;
    reader->m_columns3 = m_columns3;
    reader->m_columns4 = m_columns4;
    return reader;
}

TableCopy MdbParent::CopyTable() const
{
    TableCopy copy;
    copy.header3 = m_tdefHeader3;
    copy.header4 = m_tdefHeader4;
    for (const ColumnDef& column : Columns())
        copy.columnEntries.push_back(column.entry);
    copy.codePage = CodePage();
    return copy;
}

bool MdbParent::HoldsTable(const TableCopy& copy) const
{
    if (m_tdefHeader3 != copy.header3 || m_tdefHeader4 != copy.header4 || CodePage() != copy.codePage)
        return false;
    const std::vector<ColumnDef>& columns = Columns();
    if (columns.size() != copy.columnEntries.size())
        return false;
    for (size_t j = 0; j < columns.size(); ++j)
        if (columns[j].entry != copy.columnEntries[j])
            return false;
    return true;
}

void MdbParent::RestoreTable(const TableCopy& copy)
{
    m_tdefHeader3 = copy.header3;
    m_tdefHeader4 = copy.header4;
    std::vector<ColumnDef>& columns = Columns();
    for (size_t j = 0; j < columns.size() && j < copy.columnEntries.size(); ++j)
        columns[j].entry = copy.columnEntries[j];
}

bool MdbParent::OpenFile(const std::string& path)
{
    if (m_file.Open(path) != CReadOnlyFile::OpenResult::Ok)
        return false;
    InvalidatePageCache();
    ComputePageGeometry();
    return true;
}

void MdbParent::ComputePageGeometry()
{
    const uint64_t length = m_file.Length();
    m_nFileLength = length;
    m_nBaseOffset = static_cast<int64_t>(length % m_nPageSize);
    m_nPageCount = length / m_nPageSize;

    // A file whose first page looks like a database header starts at offset 0 even when its
    // length is not a whole number of pages; otherwise the odd bytes are taken as foreign
    // bytes in front of page 0.
    uint8_t header[1024] = {};
    m_file.ReadAt(0, header, sizeof header);
    const uint8_t b0 = header[0];
    const uint8_t version = header[20];
    const uint16_t w17 = ReadU16(&header[17]);
    const uint16_t w24 = ReadU16(&header[24]);
    if ((b0 == 0 && version == 0) || (w17 == 0x4244 && w24 == 0x6EB5))
        m_nBaseOffset = 0;
    InvalidatePageCache();
}

void MdbParent::SetPageCipher(std::unique_ptr<CPageCipher> cipher)
{
    m_pPageCipher = std::move(cipher);
    InvalidatePageCache();
}

uint32_t MdbParent::EffectiveKey() const
{
    // A plain file stores one of the two header masks (or 0) at offset 62; only any other
    // value is a real key.
    const uint32_t key = m_nEncodingKey;
    if (key == 0 || key == 0x4EBC8AFBu || key == 0xE15E01B9u)
        return 0;
    return key;
}

bool MdbParent::ReadRawPage(int64_t page)
{
    uint8_t* buffer = m_pPageBuffer.get();
    std::memset(buffer, 0, m_nPageSize);
    const uint64_t offset = static_cast<uint64_t>(page) * m_nPageSize + static_cast<uint64_t>(m_nBaseOffset);
    const bool sequential = offset == m_nNextSequentialOffset;
    m_nNextSequentialOffset = offset + m_nPageSize;

    const bool inBlock = m_nAheadLength > 0 && offset >= m_nAheadOffset && offset < m_nAheadOffset + m_nAheadLength;
    if (!inBlock && sequential) {
        if (!m_pAheadBuffer)
            m_pAheadBuffer = std::make_unique<uint8_t[]>(kReadAheadBytes);
        const int64_t got = m_file.ReadAt(offset, m_pAheadBuffer.get(), kReadAheadBytes);
        if (got < 0) {
            m_nAheadLength = 0;
            return false;
        }
        m_nAheadOffset = offset;
        m_nAheadLength = static_cast<uint64_t>(got);
    }
    if (m_nAheadLength > 0 && offset >= m_nAheadOffset && offset < m_nAheadOffset + m_nAheadLength) {
        // The block ends where the file ended when it was read: a page cut there keeps zeros.
        const uint64_t available = m_nAheadOffset + m_nAheadLength - offset;
        const size_t count = static_cast<size_t>(std::min<uint64_t>(available, m_nPageSize));
        std::memcpy(buffer, m_pAheadBuffer.get() + (offset - m_nAheadOffset), count);
        return true;
    }
    return m_file.ReadAt(offset, buffer, m_nPageSize) >= 0;
}

bool MdbParent::ReadPage(int64_t page)
{
    if (page <= 0 || static_cast<uint64_t>(page) > m_nPageCount)
        return false;
    if (page == m_nBufferedPage)
        return true;

    if (m_pPageCipher) {
        // An encrypted page is decrypted whole; a page that does not decrypt to the shape of a
        // page is then a damaged page, as any other page without that shape.
        m_nBufferedPage = -1;
        if (!ReadRawPage(page))
            return false;
        m_pPageCipher->DecryptPage(page, m_pPageBuffer.get(), m_nPageSize);
        m_nBufferedPage = page;
        return true;
    }

    uint32_t key = EffectiveKey();
    if (m_nGeneration == 3) {
        // Jet 3 files never carry foreign leading bytes: the first read drops the base offset.
        m_nBaseOffset = 0;
    } else if (m_nBaseOffset != 0) {
        key = 0;
    }

    m_nBufferedPage = -1;
    if (key != 0 && (!m_bCodingChosen || m_nCodingKey != m_nEncodingKey)) {
        m_fileCoding = ChooseFileCoding(m_nEncodingKey);
        m_nCodingKey = m_nEncodingKey;
        m_bCodingChosen = true;
    }
    if (!ReadRawPage(page))
        return false;
    if (key != 0)
        DecodeBufferedPage(page, m_nEncodingKey);
    m_nBufferedPage = page;
    return true;
}

PageCoding MdbParent::ChooseFileCoding(uint32_t storedKey)
{
    // An encoded file stores all its pages in one coding. Which one is told by the pages
    // themselves: the right coding turns nearly every page into a page of known shape, a
    // wrong one almost none. Ties go to the second key, then the first, then plain.
    static const PageCoding kOrder[] = {PageCoding::SecondKey, PageCoding::FirstKey, PageCoding::Plain};
    if (!m_pRawPage)
        m_pRawPage = std::make_unique<uint8_t[]>(m_nPageSize);
    uint8_t* buffer = m_pPageBuffer.get();
    int votes[3] = {};
    const uint64_t last = std::min<uint64_t>(m_nPageCount == 0 ? 0 : m_nPageCount - 1, 32);
    for (uint64_t p = 1; p <= last; ++p) {
        if (!ReadRawPage(static_cast<int64_t>(p)))
            break;
        std::memcpy(m_pRawPage.get(), buffer, m_nPageSize);
        for (int c = 0; c < 3; ++c) {
            std::memcpy(buffer, m_pRawPage.get(), m_nPageSize);
            ApplyPageCoding(kOrder[c], storedKey, static_cast<int64_t>(p), buffer, m_nPageSize);
            if (HasPageShape(buffer, m_nPageSize, m_nGeneration))
                ++votes[c];
        }
    }
    InvalidatePageCache();
    int best = 0;
    for (int c = 1; c < 3; ++c)
        if (votes[c] > votes[best])
            best = c;
    return kOrder[best];
}

void MdbParent::DecodeBufferedPage(int64_t page, uint32_t storedKey)
{
    uint8_t* buffer = m_pPageBuffer.get();
    if (!m_pRawPage)
        m_pRawPage = std::make_unique<uint8_t[]>(m_nPageSize);
    std::memcpy(m_pRawPage.get(), buffer, m_nPageSize);
    ApplyPageCoding(m_fileCoding, storedKey, page, buffer, m_nPageSize);
    if (HasPageShape(buffer, m_nPageSize, m_nGeneration))
        return;
    // A page that the file's coding leaves shapeless may have been stored in another one
    // (a page written plain into an encoded file); take that only when it gives the shape.
    for (PageCoding other : {PageCoding::SecondKey, PageCoding::FirstKey, PageCoding::Plain}) {
        if (other == m_fileCoding)
            continue;
        std::memcpy(buffer, m_pRawPage.get(), m_nPageSize);
        ApplyPageCoding(other, storedKey, page, buffer, m_nPageSize);
        if (HasPageShape(buffer, m_nPageSize, m_nGeneration))
            return;
    }
    std::memcpy(buffer, m_pRawPage.get(), m_nPageSize);
    ApplyPageCoding(m_fileCoding, storedKey, page, buffer, m_nPageSize);
}

int32_t MdbParent::FindNextTablePage(int32_t table, int mode, int32_t previous)
{
    int64_t i = mode == 1 ? 1 : static_cast<int64_t>(previous) + 1;
    if (i < 0)
        i = 0;
    const uint64_t limit = std::min<uint64_t>(m_nPageCount, m_pageOwners.size());
    for (; static_cast<uint64_t>(i) < limit; ++i) {
        if (StopRequested())
            return -1;
        if (m_pageOwners[static_cast<size_t>(i)] == table)
            return static_cast<int32_t>(i);
    }
    return -1;
}

uint16_t MdbParent::GetPageRowCount(int64_t page)
{
    if (!ReadPage(page))
        return 0;
    return PageRowCount(m_format, m_pPageBuffer.get());
}

uint16_t MdbParent::GetPageWord(int64_t page)
{
    if (!ReadPage(page))
        return 0;
    return ReadU16(m_pPageBuffer.get() + m_format.pageWordAt);
}

bool MdbParent::IsTableDefinitionPage(int64_t page)
{
    return ReadPage(page) && PageTypeOf(m_pPageBuffer.get()) == PageType::TableDefinition;
}

bool MdbParent::FreeBuffer(std::unique_ptr<uint8_t[]>& buffer)
{
    if (!buffer)
        return false;
    buffer.reset();
    return true;
}

bool MdbParent::FreeBuffer(CCellBytes& bytes)
{
    if (!bytes)
        return false;
    bytes.reset();
    return true;
}

bool MdbParent::BytesEqual(const uint8_t* a, const uint8_t* b, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}
