#pragma once
// The reader of Jet database files: one abstract interface with a Jet 4 implementation
// (Mdb_Info, 4096-byte pages) and a Jet 3 implementation (Mdb3_Info, 2048-byte pages).
//
// The reader describes one table at a time: a parse replaces the current table definition,
// and the data-page walk keeps a single current position. It is used by one thread at a
// time and never throws: failures are false, -1, empty arrays or fixed texts.
//
// Operations whose algorithm is the same in both generations are implemented here and read
// the generation's positions from its format table (JetFormat.h); the two subclasses
// override the ones whose on-disk records differ in shape.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reader/CodePageText.h"
#include "reader/JetFormat.h"
#include "reader/LongValueRef.h"
#include "reader/PageCipher.h"
#include "reader/PageCoding.h"
#include "reader/ReadOnlyFile.h"
#include "reader/ReaderLink.h"
#include "reader/ReaderTypes.h"
#include "reader/RowFit.h"
#include "reader/RowLocator.h"
#include "reader/UsageMap.h"

// The current table as row formatting reads it: the table-definition header, the column
// entries and the text code page (MdbParent::CopyTable).
struct TableCopy {
    std::array<uint8_t, kJet3Format.tdefHeaderSize> header3{};
    std::array<uint8_t, kJet4Format.tdefHeaderSize> header4{};
    std::vector<std::array<uint8_t, kJet4Format.column.size>> columnEntries;
    uint16_t codePage = 0;
};

class MdbParent {
public:
    // ---- the interface, in its fixed order ----
    virtual ~MdbParent();
    // Splits the row at page offsets start..end of the current data page into cells.
    virtual RowCells CrackRow(int64_t start, int64_t end) = 0;
    // Installs the fixed column layout of the object catalog.
    virtual bool LoadCatalogLayout() = 0;
    virtual bool IsNarrowText(int col, const RowCells& cells) = 0;
    virtual void SortColumns();
    virtual void TrimDecimalText(char* text, int length);
    virtual std::u16string FormatDollarDigits(const uint8_t digits[20], int scale);
    virtual void NormalizeDigits(uint8_t digits[20]);
    virtual void MultiplyDigits(const uint8_t digits[20], int factor, uint8_t result[20]);
    virtual std::u16string FormatCurrency(RowCells& cells, int col);
    virtual std::u16string ReadMemoText(int col, RowCells& cells, int32_t page);
    virtual bool BytesEqual(const uint8_t* a, const uint8_t* b, size_t count);
    virtual uint16_t GetPageWord(int64_t page);
    // One step of reading a long text: row `row` of page `lvalPage`, flags `flags`.
    virtual std::u16string ReadMemoRow(RowCells& cells, int col, uint16_t flags, uint32_t lvalPage,
                                       uint8_t row) = 0;
    virtual std::u16string DecodeText(RowCells& cells, int col, int32_t page) = 0;
    virtual std::u16string FormatDateTime(RowCells& cells, int col);
    // Loads the whole long binary (OLE) value of column `col` into the cell: data holds the
    // object's bytes (plus two zero bytes) and length its size. False when the reference
    // cannot be followed; a chain that breaks off leaves the part gathered so far.
    virtual bool ReadLongBinary(int col, RowCells& cells, int32_t page);
    // One piece of a chained long value: appends the piece that `ref` points at to `object`
    // and moves `ref` on to the next piece (page 0 at the end). Returns the bytes appended.
    virtual uint16_t ReadLongBinaryPage(std::vector<uint8_t>& object, LongValueRef& ref);
    // A long value that lies in one row of one page: appends its bytes to `object`.
    virtual bool ReadLongBinaryRow(std::vector<uint8_t>& object, const LongValueRef& ref);
    virtual std::u16string CleanName(const std::u16string& name);
    // Opens the database file read-only with exclusive access; also takes the page geometry.
    virtual bool OpenFile(const std::string& path);
    virtual std::u16string FormatValue(int col, RowCells& cells, int32_t page, int mode);
    // Whole-file page scan; returns the table-definition page array, or null for a file
    // of fewer than two whole pages. The array holds exactly m_nTdefCount entries.
    virtual std::shared_ptr<std::vector<int32_t>> ScanAllPages();
    virtual bool ParseTableDef(int32_t page) = 0;
    virtual int32_t FindNextTablePage(int32_t table, int mode, int32_t previous);
    virtual std::u16string GetColumnName(int index);
    virtual int FindNameColumn(int32_t page);
    virtual int FindIdColumn(int32_t page);
    virtual int FindFlagsColumn(int32_t page);
    virtual bool GotoTablePage(int32_t table, int64_t ordinal);
    virtual RowCells GetRow(int slot);
    // Releases a block that the reader handed out; false for a null block. Blocks are owned
    // by their holders, so forgetting this call leaks nothing.
    virtual bool FreeBuffer(std::unique_ptr<uint8_t[]>& buffer);
    // The same for the bytes of a cell: the cell holds none afterwards, its block keeps its
    // room for the next value.
    bool FreeBuffer(CCellBytes& bytes);
    virtual uint16_t GetPageRowCount(int64_t page);
    virtual int FindTypeColumn(int32_t page);
    // Reads page `page` into the page buffer (decoding an encoded page).
    virtual bool ReadPage(int64_t page);
    virtual uint64_t CountTableRows(int32_t table);
    virtual int FindColumn(int32_t page, const std::u16string& name);
    // CrackRow and GetRow into `cells`, whose cells and blocks are reused from row to row; false
    // (and `cells` empty) where those give no cells. A walk over many rows keeps one array.
    virtual bool CrackRowInto(int64_t start, int64_t end, RowCells& cells);
    virtual bool GetRowInto(int slot, RowCells& cells);

    // ---- helpers of the interface ----
    int Generation() const { return m_nGeneration; }
    uint32_t PageSize() const { return m_nPageSize; }
    // Where the generation keeps what it stores.
    const JetFormat& Format() const { return m_format; }
    const uint8_t* PageBuffer() const { return m_pPageBuffer.get(); }
    // Columns of the current table (m_columns4 or m_columns3).
    std::vector<ColumnDef>& Columns() { return m_nGeneration == 3 ? m_columns3 : m_columns4; }
    const std::vector<ColumnDef>& Columns() const { return m_nGeneration == 3 ? m_columns3 : m_columns4; }
    // Fields of the current header copy.
    uint32_t TdefRowCount() const;
    uint16_t TdefColumnCount() const;
    // The most columns a row of the current table can hold (dropped columns counted).
    uint16_t TdefMaxColumns() const;
    void SetTdefColumnCount(uint16_t count);
    // True when pages of this file are encoded and ReadPage decodes them.
    bool IsEncoded() const { return EffectiveKey() != 0; }
    // True when ReadPage decodes the pages: an encoded file, unless foreign bytes lie in front
    // of its Jet 4 pages, which are then read as stored; and a file encrypted with a password.
    bool DecodesPages() const
    {
        return m_pPageCipher != nullptr || (IsEncoded() && (m_nGeneration == 3 || m_nBaseOffset == 0));
    }
    void CloseFile() { m_file.Close(); }
    // Pages of a file encrypted with a password are decrypted by this cipher as they are read
    // (in place of the page coding); null for every other file.
    void SetPageCipher(std::unique_ptr<CPageCipher> cipher);
    bool IsEncrypted() const { return m_pPageCipher != nullptr; }
    // A cipher of its own for another reader of this file (null for a file not encrypted).
    std::unique_ptr<CPageCipher> PageCipherCopy() const { return m_pPageCipher ? m_pPageCipher->Clone() : nullptr; }
    // Code page of Jet 3 text (the header's, or one the user chose); 0 reads one byte per
    // character as ISO 8859-1.
    void SetCodePage(uint16_t codePage) { m_codePageText.Select(codePage); }
    uint16_t CodePage() const { return m_codePageText.CodePage(); }
    const CReadOnlyFile& File() const { return m_file; }
    // Takes the page geometry (file length, page count, base offset) from the open file.
    void ComputePageGeometry();
    // The page of the memo chain piece after the one in row `row` of page `lvalPage`: Jet 4
    // takes the 3-byte page number of the link that begins the piece's row (0 when the row
    // has no link on the page), Jet 3 the page's link word (GetPageWord).
    uint32_t NextMemoPage(uint32_t lvalPage, uint8_t row);
    // A second reader of this generation on the file that this one holds open (a second
    // descriptor, so nothing is opened or locked again), seeing the file as this one does (its
    // coding, text code page and page geometry) and holding the current table as this one
    // holds it now; null when no file is open.
    std::unique_ptr<MdbParent> OpenSibling() const;
    // The current table as row formatting reads it; true while this reader still holds it as
    // copied; puts the copied header and column entries back.
    TableCopy CopyTable() const;
    bool HoldsTable(const TableCopy& copy) const;
    void RestoreTable(const TableCopy& copy);
    // Why the last ParseTableDef of this reader returned false (None after one that did not),
    // and why the last CrackRow gave no cells.
    TableDefRefusal LastTableDefRefusal() const { return m_tdefRefusal; }
    CrackRefusal LastCrackRefusal() const { return m_crackRefusal; }
    // Installs the fixed column layout of the Jet 4 query catalog in place of the current
    // table's columns (CatalogColumns.h); false, and nothing changed, in a Jet 3 reader.
    bool LoadQueryCatalogLayout();
    // The usage map of the table defined on page `table` (kept for the table asked last).
    const CUsageMap& UsageMapOf(int32_t table);
    // Page offsets of the first and the last byte of the row in `slot` of the current data
    // page and its deleted mark, as GetRow takes them; false when the slot has no entry on the
    // page, holds a deleted row whose bytes were given back, or the page cannot be read. Two
    // slots of one page with the same bounds hold the same bytes.
    bool SlotBounds(int slot, int64_t& start, int64_t& end, bool& deleted);
    // Where the row in `slot` of the current data page lies and what it is, as GetRow reads it
    // (GetRow is this followed by CrackRow(place.start, place.end)); false when the slot holds
    // no row here (no entry on the page, a row that moved to another page, or a deleted row
    // whose bytes were given back).
    bool FindRowPlace(int slot, RowPlace& place);
    // Whether the row at `place` of the current data page has the shape of a row of the
    // current table (RowFit.h), its text values included.
    RowFit FitRow(const RowPlace& place);
    // The row of `slot` on the current data page as its row-offset table gives it, or why the
    // table gives none (RowLocator.h). A page that cannot be read has no such slot.
    RowRefusal LocateSlot(int slot, RowLocation& row);
    // True when `page` is a table-definition page (it leaves that page in the buffer).
    bool IsTableDefinitionPage(int64_t page);

    // ---- reader state ----
    CReadOnlyFile m_file;
    std::array<uint8_t, kJet4Format.tdefHeaderSize> m_tdefHeader4{};
    std::array<uint8_t, kJet3Format.tdefHeaderSize> m_tdefHeader3{};
    uint16_t m_nPageRows = 0;
    int32_t m_nCurrentPage = 0;
    IReaderLink* m_pFrame = nullptr;  // owner link: progress messages and the stop request
    std::vector<ColumnDef> m_columns4;
    std::vector<ColumnDef> m_columns3;
    int32_t m_nTdefCount = 0;
    uint64_t m_nPageCount = 0;
    uint64_t m_nFileLength = 0;
    int64_t m_nBaseOffset = 0;
    uint64_t m_nWalkTable = 0;
    std::unique_ptr<uint8_t[]> m_pPageBuffer;
    std::shared_ptr<std::vector<int32_t>> m_pTdefPages;
    uint32_t m_nEncodingKey = 0;
    std::vector<int32_t> m_pageOwners;
    // Beside each page of m_pageOwners: the row count that its header gave when the page scan
    // read it, so that a table's rows are counted without reading its pages again.
    std::vector<uint16_t> m_pageRowCounts;
    std::vector<std::array<uint8_t, 28>> m_indexEntries4;
    std::vector<std::array<uint8_t, 20>> m_indexEntries3;
    std::vector<std::u16string> m_indexNames;
    std::vector<std::vector<std::pair<uint16_t, uint8_t>>> m_indexColumns;
    std::vector<IndexDef> m_indexes;
    uint8_t m_bCollectIndexes = 0;
    CCodePageText m_codePageText;

protected:
    MdbParent(int generation, uint32_t pageSize);
    bool StopRequested() const { return m_pFrame != nullptr && m_pFrame->IsStopRequested(); }
    void SendProgress(unsigned message, uint64_t wParam, int64_t lParam)
    {
        if (m_pFrame != nullptr)
            m_pFrame->SendFrameMessage(message, wParam, lParam);
    }
    // The key that ReadPage decodes with: 0 for a plain file.
    uint32_t EffectiveKey() const;
    // Notes why a table definition or a row is refused; returns what ParseTableDef or
    // CrackRow then returns.
    bool RefuseTableDef(TableDefRefusal refusal)
    {
        m_tdefRefusal = refusal;
        return false;
    }
    bool RefuseRow(CrackRefusal refusal, RowCells& cells)
    {
        m_crackRefusal = refusal;
        cells.clear();
        return false;
    }
    // The array of `count` cells of a row about to be cracked, each as a new cell, the blocks
    // of those cells that were there before kept for reuse.
    static void ResetCells(RowCells& cells, size_t count)
    {
        cells.resize(count);
        for (RowCell& cell : cells)
            cell.Clear();
    }
    // Forget which page the buffer holds (call after writing into the buffer).
    void InvalidatePageCache()
    {
        m_nBufferedPage = -1;
        m_nAheadLength = 0;
    }

    const int m_nGeneration;
    const uint32_t m_nPageSize;
    const JetFormat& m_format;
    TableDefRefusal m_tdefRefusal = TableDefRefusal::None;
    CrackRefusal m_crackRefusal = CrackRefusal::None;

private:
    bool ReadRawPage(int64_t page);
    // Forgets the usage map kept for the table asked last (a new page scan of the file).
    void ForgetUsageMap() { m_nUsageMapTable = -1; }
    // Decodes the raw page in the buffer: with the file's coding, or with another coding
    // when only that one gives the page the shape of a page.
    void DecodeBufferedPage(int64_t page, uint32_t storedKey);
    // Chooses the coding that gives the most of the file's first pages their shape.
    PageCoding ChooseFileCoding(uint32_t storedKey);
    int FindNamedColumn(int32_t page, const std::u16string& name);

    int64_t m_nBufferedPage = -1;  // page the buffer holds, -1 when unknown

    CUsageMap m_usageMap;
    int32_t m_nUsageMapTable = -1;  // the table whose map m_usageMap holds, -1 for none
    // Coding of an encoded file's pages, chosen once per stored key.
    bool m_bCodingChosen = false;
    uint32_t m_nCodingKey = 0;
    PageCoding m_fileCoding = PageCoding::SecondKey;
    std::unique_ptr<uint8_t[]> m_pRawPage;  // the page as read, while decodings are tried
    std::unique_ptr<CPageCipher> m_pPageCipher;

    // Read-ahead for pages read in file order (the page scan, a table's data pages): one read
    // of several pages instead of one read per page. Random reads bypass it.
    static constexpr size_t kReadAheadBytes = 1024 * 1024;
    std::unique_ptr<uint8_t[]> m_pAheadBuffer;
    uint64_t m_nAheadOffset = 0;  // file offset of the block's first byte
    uint64_t m_nAheadLength = 0;  // bytes of the block that the file held
    uint64_t m_nNextSequentialOffset = UINT64_MAX;  // where a read in file order would go next
};

