/*
 * Runs a whole scan of one file through the frame core on the headless interface, clicks every
 * tagged tree item, and reports page reads, item counts and the peak of held memory. The
 * options-dialog hook replaces the reader the options chose with a CCountingReader of the same
 * generation, which counts reads and calls and raises stop requests once a budget is spent. Counts
 * reach the report through std::function getters that stay at zero until that swap. Held bytes are
 * estimated from container capacities in the reader and core after the open and after each click.
 */
#include "tests/support/ScanHarness.h"

#include <cstring>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "catalog/FrameCore.h"
#include "catalog/HeadlessUi.h"
#include "reader/Mdb3_Info.h"
#include "reader/Mdb_Info.h"

namespace {

// A reader of either generation that counts its page reads and ReadPage calls and, once a
// budget is spent, keeps raising the frame's stop request (a click clears it before its
// worker starts).
template <class Base>
class CCountingReader final : public Base {
public:
    // A budget of 0 means no limit.
    CCountingReader(CFrameCore& frame, uint64_t readBudget, uint64_t callBudget)
        : m_frame(frame), m_nReadBudget(readBudget), m_nCallBudget(callBudget)
    {
    }

    // Every call counts, but a read counts only when the page differs from the last page read
    // successfully. The stop request is raised before the read, which still goes ahead, and again
    // on each later call while over budget.
    bool ReadPage(int64_t page) override
    {
        ++m_nCalls;
        if (page != m_nBufferPage)
            ++m_nReads;
        if ((m_nReadBudget != 0 && m_nReads > m_nReadBudget) || (m_nCallBudget != 0 && m_nCalls > m_nCallBudget)) {
            m_bExceeded = true;
            m_frame.RequestStop();
        }
        const bool ok = Base::ReadPage(page);
        // A failed read forgets the buffered page, so the next call for the same page counts as a
        // read.
        m_nBufferPage = ok ? page : -1;
        return ok;
    }

    uint64_t Reads() const { return m_nReads; }
    uint64_t Calls() const { return m_nCalls; }
    bool Exceeded() const { return m_bExceeded; }

private:
    CFrameCore& m_frame;
    uint64_t m_nReadBudget;
    uint64_t m_nCallBudget;
    uint64_t m_nReads = 0;
    uint64_t m_nCalls = 0;
    int64_t m_nBufferPage = -1;
    bool m_bExceeded = false;
};

size_t TextBytes(const std::u16string& text)
{
    // Capacity rather than length, so reserved space is included.
    return text.capacity() * sizeof(char16_t);
}

// Bytes that the reader's lists hold (its current table, the page map, collected indexes).
size_t ReaderHeldBytes(const MdbParent& reader)
{
    size_t bytes = reader.m_pageOwners.capacity() * sizeof(int32_t) +
                   reader.m_pageRowCounts.capacity() * sizeof(uint16_t);
    if (reader.m_pTdefPages)
        bytes += reader.m_pTdefPages->capacity() * sizeof(int32_t);
    for (const auto* columns : {&reader.m_columns4, &reader.m_columns3}) {
        bytes += columns->capacity() * sizeof(ColumnDef);
        for (const ColumnDef& column : *columns)
            bytes += TextBytes(column.name);
    }
    // Index entries are counted at a fixed size per entry for each generation.
    bytes += reader.m_indexEntries4.capacity() * 28 + reader.m_indexEntries3.capacity() * 20;
    for (const auto& name : reader.m_indexNames)
        bytes += sizeof name + TextBytes(name);
    for (const auto& map : reader.m_indexColumns)
        bytes += sizeof map + map.capacity() * sizeof map[0];
    for (const IndexDef& index : reader.m_indexes)
    {
        bytes += sizeof index + TextBytes(index.name);
        for (const auto& column : index.columns)
            bytes += sizeof column + TextBytes(column);
    }
    return bytes;
}

// Bytes that the core's catalog containers and the log hold.
size_t CoreHeldBytes(const CFrameCore& core, const CHeadlessUi& ui)
{
    size_t bytes = 0;
    for (const TableEntry& entry : core.m_tableList)
        bytes += sizeof entry + TextBytes(entry.name);
    for (const ScannedTable& table : core.Result().tables) {
        bytes += sizeof table + TextBytes(table.name) + TextBytes(table.listedName);
        for (const ScannedColumn& column : table.columns)
            bytes += sizeof column + TextBytes(column.name);
        for (const ScannedIndex& index : table.indexes) {
            bytes += sizeof index + TextBytes(index.name);
            for (const auto& column : index.columns)
                bytes += sizeof column + TextBytes(column);
        }
    }
    for (const auto* queries : {&core.Result().queryDefinitions, &core.m_attributeLists})
        for (const auto& [id, rows] : *queries) {
            (void)id;
            for (const QueryRow& row : rows)
                bytes += sizeof row + TextBytes(row.expression) + TextBytes(row.name1) + TextBytes(row.name2);
        }
    for (const TreeNodeData& tag : core.m_relationshipTags)
        bytes += sizeof tag + TextBytes(tag.text);
    // A fixed 32 bytes per indexed table page.
    bytes += core.m_indexedTablePages.size() * 32;
    for (const auto& line : ui.m_logLines)
        bytes += sizeof line + TextBytes(line);
    return bytes;
}

// Depth-first, each parent before its children.
void CollectItems(CHeadlessUi& ui, TreeItem parent, std::vector<TreeItem>& out)
{
    for (TreeItem child : ui.TreeGetChildren(parent)) {
        out.push_back(child);
        CollectItems(ui, child, out);
    }
}

}  // namespace

ScanRunReport RunWholeScan(const std::string& path, const ScanRunOptions& options)
{
    ScanRunReport report;
    CHeadlessUi ui;
    CFrameCore core(ui);

    // Defaults until the options hook installs a counting reader; if it never does, every count
    // stays zero and the budget is never exceeded.
    std::function<uint64_t()> reads = [] { return uint64_t{0}; };
    std::function<uint64_t()> calls = [] { return uint64_t{0}; };
    std::function<bool()> exceeded = [] { return false; };
    ui.m_scanOptionsDialog = [&] {
        // The password object is passed on only when options.password is set; otherwise null goes
        // to AcceptScanOptions.
        const CSecretString password(options.password != nullptr ? options.password : "",
                                     options.password != nullptr ? std::strlen(options.password) : 0);
        if (!core.AcceptScanOptions(path, options.modeIndex, options.versionChoice, options.showSystemTables,
                                   options.showDeletedRecords, options.password != nullptr ? &password : nullptr)
                 .Accepted())
            return false;
        // The same reader the options chose, counting its page reads.
        const uint32_t key = core.Reader()->m_nEncodingKey;
        std::unique_ptr<CPageCipher> cipher = core.Reader()->PageCipherCopy();
        if (core.Reader()->Generation() == 3) {
            auto counting = std::make_unique<CCountingReader<Mdb3_Info>>(core, options.readBudget,
                                                                     options.callBudget);
            // The getters hold a raw pointer into the reader that core now owns; they stay valid
            // only while core keeps that reader.
            reads = [p = counting.get()] { return p->Reads(); };
            calls = [p = counting.get()] { return p->Calls(); };
            exceeded = [p = counting.get()] { return p->Exceeded(); };
            core.SetReader(std::move(counting));
        } else {
            auto counting = std::make_unique<CCountingReader<Mdb_Info>>(core, options.readBudget,
                                                                     options.callBudget);
            reads = [p = counting.get()] { return p->Reads(); };
            calls = [p = counting.get()] { return p->Calls(); };
            exceeded = [p = counting.get()] { return p->Exceeded(); };
            core.SetReader(std::move(counting));
        }
        core.Reader()->m_nEncodingKey = key;
        core.Reader()->SetPageCipher(std::move(cipher));
        return true;
    };

    auto noteHeld = [&] {
        if (!core.Reader())
            return;
        report.maxHeldBytes = std::max(report.maxHeldBytes, ReaderHeldBytes(*core.Reader()) + CoreHeldBytes(core, ui));
    };

    core.OnOpen();
    // If OnOpen leaves no reader, the report returns with accepted still false.
    if (!core.Reader())
        return report;
    report.accepted = true;
    // Reads spent by the scan itself, before any click.
    report.scanReads = reads();
    noteHeld();

    std::vector<TreeItem> items;
    // The item list is taken once, so items that clicks add are never visited.
    CollectItems(ui, TREE_ROOT, items);
    report.treeItems = items.size();
    // Stops at the first item once the budget is spent; untagged items count in treeItems but are
    // not clicked.
    for (TreeItem item : items) {
        if (exceeded())
            break;
        const std::optional<TreeNodeData> tag = ui.TreeGetTag(item);
        if (!tag)
            continue;
        const uint64_t before = reads();
        core.OnTreeItemClicked(item);
        // The largest number of reads any single click took.
        report.maxClickReads = std::max(report.maxClickReads, reads() - before);
        switch (tag->kind) {
        case NodeTable:
            ++report.tableItems;
            report.linesLoaded += ui.Lines().LineCount();
            report.maxLinesBytes = std::max(report.maxLinesBytes, ui.Lines().MemoryBytes());
            break;
        case NodeQuery:
            ++report.queryItems;
            report.sqlUnits += ui.m_strQueryText.size();
            break;
        default:
            ++report.otherTaggedItems;
            break;
        }
        noteHeld();
    }

    report.pageReads = reads();
    // The extra step runs only while within budget, and its reads are measured from pageReads.
    if (options.afterClicks && !exceeded()) {
        options.afterClicks(core);
        report.afterReads = reads() - report.pageReads;
    }
    report.readCalls = calls();
    report.budgetExceeded = exceeded();
    report.fileLength = core.Reader() ? core.Reader()->m_nFileLength : 0;
    report.pageCount = core.Reader() ? core.Reader()->m_nPageCount : 0;
    report.logLines = ui.m_logLines.size();
    return report;
}
