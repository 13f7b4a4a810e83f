// One grid cell read whole from its row's place with a reader of its own: memos, the files of
// an attachment cell, the values of a multi-value cell, the entries of a version history, the
// files an OLE object or an attachment cell saves as, and every cell of damaged copies.

#include <gtest/gtest.h>

#include <algorithm>

#include "catalog/CellContent.h"
#include "catalog/RecordFormatter.h"
#include "reader/TextUtil.h"
#include "tests/support/FileDamage.h"
#include "tests/support/ScanSession.h"
#include "tests/support/TestData.h"

namespace {

// A record list that keeps the blocks of placed lines.
class CPlacesUi : public CHeadlessUi {
public:
    CPlacesUi() { m_bTakeRowPlaces = true; }
    void RecordAppendRows(CRecordRows&& rows) override
    {
        blocks.push_back(std::move(rows));
        rows.Clear();
    }
    std::vector<CRecordRows> blocks;
};

struct Table1Cells {
    CScanSessionOn<CPlacesUi> session;
    std::vector<std::u16string> ids;  // per line
    std::vector<CellRequest> lines;   // per line, its place (column and type left to set)
    std::vector<ComplexColumnLink> links;
    std::unique_ptr<MdbParent> reader;
    int32_t tablePage = 0;

    Table1Cells()
    {
        EXPECT_TRUE(session.Run(TestDataPath("complexDataTestV2007.accdb")));
        session.core.SendFrameMessage(WM_TREE_ITEM_CLICKED, 4, static_cast<int64_t>(session.FindTable(u"Table1")));
        tablePage = session.core.CurrentTablePage();
        links = session.core.FileComplexColumns();
        for (const CRecordRows& block : session.ui.blocks)
            for (size_t i = 0; i < block.LineCount(); ++i) {
                CellRequest request;
                RowStatus status = RowStatus::Live;
                EXPECT_TRUE(block.PlaceOf(i, request.page, request.slot, status));
                CRecordLines texts;
                block.AppendLineTexts(i, texts);
                ids.emplace_back(texts.Cell(0, 0));
                lines.push_back(request);
            }
        if (!session.ui.blocks.empty())
            reader = OpenCellReader(*session.ui.blocks.front().Formatter(), *session.core.Reader());
    }

    // The request for a line's cell in the column of that name.
    CellRequest Cell(const std::u16string& id, const std::u16string& column) const
    {
        const auto at = std::find(ids.begin(), ids.end(), id);
        EXPECT_NE(at, ids.end());
        CellRequest request = lines[static_cast<size_t>(at - ids.begin())];
        for (const ScannedTable& table : session.core.Result().tables)
            if (table.page == tablePage)
                for (size_t c = 0; c < table.columns.size(); ++c)
                    if (table.columns[c].name == column) {
                        request.column = static_cast<int>(c);
                        request.type = table.columns[c].type;
                    }
        for (const ComplexColumnLink* link : ComplexColumnsOf(links, tablePage))
            if (link->column == column)
                request.link = *link;
        return request;
    }
};

}  // namespace

TEST(CellContent, ComplexCellsAndMemosReadWhole)
{
    Table1Cells table;
    ASSERT_TRUE(table.reader);
    ASSERT_EQ(table.ids.size(), 4u);
    const std::u16string history = u"VersionHistory_F5F8918F-0A3F-4DA9-AE71-184EE5012880";

    // The memo, as the row holds it.
    const CellContent memo = ReadCellContent(*table.reader, table.Cell(u"row3", u"memo-data"));
    EXPECT_EQ(memo.kind, CellContentKind::Text);
    EXPECT_EQ(memo.text, u"row3-memo");

    // The multi-value cell: the values of the flat rows that carry the row's key.
    struct ValuesCase {
        const char16_t* row;
        std::vector<std::u16string> values;
    };
    for (const ValuesCase& c : {ValuesCase{u"row1", {}}, ValuesCase{u"row2", {u"value1", u"value4"}},
                                ValuesCase{u"row3", {u"value1", u"value2", u"value3", u"value4"}}}) {
        const CellContent values = ReadCellContent(*table.reader, table.Cell(c.row, u"multi-value-data"));
        EXPECT_EQ(values.kind, CellContentKind::Values) << U16ToUtf8(c.row);
        EXPECT_EQ(values.values, c.values) << U16ToUtf8(c.row);
    }

    // The attachment cell: the stored names and the files' own bytes (the fixture's texts).
    const CellContent files = ReadCellContent(*table.reader, table.Cell(u"row2", u"attach-data"));
    ASSERT_EQ(files.kind, CellContentKind::Files) << files.problem;
    ASSERT_EQ(files.files.size(), 2u);
    EXPECT_EQ(files.files[0].name, u"test_data.txt");
    EXPECT_EQ(files.files[0].type, u"txt");
    const std::string first = "this is some test data for attachment.";
    EXPECT_EQ(files.files[0].bytes, std::vector<uint8_t>(first.begin(), first.end()));
    EXPECT_EQ(files.files[1].name, u"test_data2.txt");
    const std::string second = "this is some more test data for attachment.";
    EXPECT_EQ(files.files[1].bytes, std::vector<uint8_t>(second.begin(), second.end()));
    const std::vector<CellSaveFile> saved = CellSaveFiles(files, u"attach-data");
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[1].name, u"test_data2.txt");
    EXPECT_EQ(saved[1].bytes, &files.files[1].bytes);

    // The version history: every entry of the row, oldest first, with its date.
    const CellContent entries = ReadCellContent(*table.reader, table.Cell(u"row3", history));
    ASSERT_EQ(entries.kind, CellContentKind::History) << entries.problem;
    ASSERT_EQ(entries.history.size(), 3u);
    EXPECT_EQ(entries.history[0].text, u"row3-memo");
    EXPECT_EQ(entries.history[1].text, u"row3-memo-revised");
    EXPECT_EQ(entries.history[2].text, u"row3-memo-again");
    EXPECT_EQ(entries.history[2].date, u"2011-09-12 21:22:45");

    // Sizes: a memo's reference gives its stored length (the FF FE mark of compressed text and
    // a byte a character); a complex cell is a walk of another table.
    EXPECT_EQ(CellValueSize(*table.reader, table.Cell(u"row3", u"memo-data")), 11u);
    EXPECT_EQ(CellValueSize(*table.reader, table.Cell(u"row3", u"attach-data")), UINT64_MAX);

    // A walk asked to stop gives what it read so far, and no crash.
    const std::atomic<bool> stop{true};
    EXPECT_TRUE(ReadCellContent(*table.reader, table.Cell(u"row3", u"multi-value-data"), &stop).values.empty());
    // A row place that holds no row.
    CellRequest gone = table.Cell(u"row3", u"memo-data");
    gone.slot = 999;
    EXPECT_EQ(ReadCellContent(*table.reader, gone).kind, CellContentKind::Nothing);
    EXPECT_FALSE(ReadCellContent(*table.reader, gone).problem.empty());
}

TEST(CellContent, ObjectsSaveAsTheirFile)
{
    CellContent content;
    content.kind = CellContentKind::Object;
    content.object.kind = OleContentKind::Picture;
    content.object.extension = "bmp";
    content.object.bytes = {'B', 'M', 1, 2};
    std::vector<CellSaveFile> files = CellSaveFiles(content, u"Photo");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].name, u"Photo.bmp");
    EXPECT_EQ(*files[0].bytes, content.object.bytes);

    content.object.kind = OleContentKind::Package;
    content.object.fileName = u"report.pdf";
    files = CellSaveFiles(content, u"Photo");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].name, u"report.pdf");

    content.kind = CellContentKind::Text;
    EXPECT_TRUE(CellSaveFiles(content, u"Photo").empty());
}

TEST(CellContent, DamagedFilesGiveWhatTheyHoldWithoutReadingOutside)
{
    // Every cell of Table1 in each damaged copy (bit flips, zeroed and swapped pages, a cut
    // file, huge counts): the reads end with a content or a problem, never past a buffer
    // (the sanitizer build watches).
    const FileBytes original = ReadWholeFile(TestDataPath("complexDataTestV2007.accdb"));
    ASSERT_FALSE(original.empty());
    size_t read = 0, refused = 0;
    for (const DamagedCopy& copy : MakeDamagedCopies(original, 4, 23, nullptr)) {
        SCOPED_TRACE(copy.label);
        CScanSessionOn<CPlacesUi> session;
        if (!session.Run(WriteTempFile(copy.bytes, ".accdb")) || session.FindTable(u"Table1") == TREE_ROOT)
            continue;
        session.core.SendFrameMessage(WM_TREE_ITEM_CLICKED, 4, static_cast<int64_t>(session.FindTable(u"Table1")));
        const int32_t tablePage = session.core.CurrentTablePage();
        const std::vector<ComplexColumnLink> links = session.core.FileComplexColumns();
        const ScannedTable* table = nullptr;
        for (const ScannedTable& t : session.core.Result().tables)
            table = t.page == tablePage ? &t : table;
        if (table == nullptr || session.ui.blocks.empty() || !session.ui.blocks.front().Formatter())
            continue;
        std::unique_ptr<MdbParent> reader =
            OpenCellReader(*session.ui.blocks.front().Formatter(), *session.core.Reader());
        ASSERT_TRUE(reader);
        for (const CRecordRows& block : session.ui.blocks)
            for (size_t i = 0; i < block.LineCount(); ++i) {
                CellRequest request;
                RowStatus status = RowStatus::Live;
                if (!block.PlaceOf(i, request.page, request.slot, status))
                    continue;
                for (size_t c = 0; c < table->columns.size(); ++c) {
                    request.column = static_cast<int>(c);
                    request.type = table->columns[c].type;
                    request.link.reset();
                    for (const ComplexColumnLink* link : ComplexColumnsOf(links, tablePage))
                        if (link->column == table->columns[c].name)
                            request.link = *link;
                    CellValueSize(*reader, request);
                    const CellContent content = ReadCellContent(*reader, request);
                    // A cell without content says why, or is empty.
                    if (content.kind == CellContentKind::Nothing && !content.problem.empty())
                        ++refused;
                    ++read;
                }
            }
    }
    EXPECT_GT(read, 0u);
    EXPECT_LT(refused, read);
}
