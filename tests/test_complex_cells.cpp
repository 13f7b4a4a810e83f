// The cells of complex columns read as their entries: the files of an attachment cell, the
// values of a multi-value cell, the versions of an "append only" memo, by the key the owning
// row's cell holds, and the text that CSV and the saved tables write for them.

#include <gtest/gtest.h>

#include "catalog/ComplexCellValues.h"
#include "tests/support/AttachmentBytes.h"
#include "tests/support/ScanSession.h"
#include "tests/support/TestData.h"

namespace {

const ComplexCells* OfKind(const std::vector<ComplexCells>& cells, ComplexKind kind)
{
    for (const ComplexCells& c : cells)
        if (c.link->kind == kind)
            return &c;
    return nullptr;
}

std::vector<std::u16string> Texts(const std::vector<ComplexEntry>& entries, bool dates = false)
{
    std::vector<std::u16string> texts;
    for (const ComplexEntry& entry : entries)
        texts.push_back(DataValueText(dates ? entry.date : entry.value));
    return texts;
}

TEST(ComplexCells, EveryKindByTheOwningKey)
{
    CScanSession scan(TestDataPath("complexDataTestV2007.accdb"));
    ASSERT_TRUE(scan.accepted);
    int32_t page = 0;
    for (const ScannedTable& table : scan.core.Result().tables)
        if (table.listedName == u"Table1")
            page = table.page;
    ASSERT_GT(page, 0);
    const std::vector<StoredAttachment> stored = StoredAttachments(scan.core, page, u"attach-data");
    ASSERT_EQ(stored.size(), 3u);

    scan.core.SetRunning(1);
    const std::vector<ComplexCells> cells = ReadTableComplexCells(scan.core, page, FileDataRead::Keep);
    scan.core.SetRunning(0);
    ASSERT_EQ(cells.size(), 3u);
    const ComplexCells* files = OfKind(cells, ComplexKind::Attachment);
    const ComplexCells* values = OfKind(cells, ComplexKind::MultiValue);
    const ComplexCells* versions = OfKind(cells, ComplexKind::VersionHistory);
    ASSERT_TRUE(files && values && versions);

    // The files: name, type, size and (kept on request) the bytes decoded by hand.
    std::vector<ComplexEntry> attached = files->Entries(2);
    const std::vector<ComplexEntry>& fourth = files->Entries(4);
    attached.insert(attached.end(), fourth.begin(), fourth.end());
    ASSERT_EQ(attached.size(), stored.size());
    for (size_t i = 0; i < stored.size(); ++i) {
        EXPECT_EQ(attached[i].fileName, stored[i].name) << i;
        EXPECT_EQ(attached[i].fileType, u"txt") << i;
        EXPECT_EQ(attached[i].fileSize, stored[i].file.size()) << i;
        EXPECT_EQ(attached[i].fileBytes, stored[i].file) << i;
        EXPECT_TRUE(attached[i].fileWhole && attached[i].problem.empty()) << i;
    }

    // The values and versions (these by date), and a key that no entry carries.
    EXPECT_EQ(Texts(values->Entries(3)), (std::vector<std::u16string>{u"value1", u"value2", u"value3", u"value4"}));
    EXPECT_EQ(Texts(versions->Entries(3)),
              (std::vector<std::u16string>{u"row3-memo", u"row3-memo-revised", u"row3-memo-again"}));
    EXPECT_EQ(Texts(versions->Entries(3), true),
              (std::vector<std::u16string>{u"2011-09-12 21:21:19", u"2011-09-12 21:22:33", u"2011-09-12 21:22:45"}));
    EXPECT_TRUE(values->Entries(1).empty());

    // The texts of the cells.
    const struct {
        const ComplexCells* cells;
        int32_t key;
        std::u16string text;
    } cases[] = {
        {files, 2, u"test_data.txt; test_data2.txt"},
        {files, 1, u""},
        {values, 2, u"value1; value4"},
        {versions, 2, u"2011-09-12 21:21:02 row2-memo"},
        {versions, 3, u"2011-09-12 21:21:19 row3-memo; 2011-09-12 21:22:33 row3-memo-revised; "
                      u"2011-09-12 21:22:45 row3-memo-again"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ComplexCellText(c.cells->link->kind, c.cells->Entries(c.key)), c.text) << c.key;
}

TEST(ComplexCells, TheOwningCellHoldsItsKey)
{
    const struct {
        std::vector<uint8_t> bytes;
        uint8_t nullFlag;
        std::optional<int32_t> key;
    } cases[] = {
        {{0x07, 0x00, 0x00, 0x00}, 0, 7},
        {{0xFE, 0xFF, 0xFF, 0xFF}, 0, -2},
        {{0x07, 0x00}, 0, std::nullopt},           // cut short
        {{0x07, 0x00, 0x00, 0x00}, 1, std::nullopt},  // null
        {{}, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        RowCell cell;
        if (!c.bytes.empty())
            cell.TakeBytes(c.bytes.data(), static_cast<int32_t>(c.bytes.size()));
        cell.length = static_cast<int32_t>(c.bytes.size());
        cell.nullFlag = c.nullFlag;
        EXPECT_EQ(ComplexCellKey(cell), c.key) << c.bytes.size() << " bytes, null " << int(c.nullFlag);
    }
}

}  // namespace
