// Rejection and the duplicate-name rule of the table list, on synthetic catalog rows.

#include <gtest/gtest.h>

#include <random>

#include "catalog/TableListRules.h"
#include "reader/TextUtil.h"

namespace {

// Tests how CTableListBuilder turns catalog rows into a TableEntry list. It rejects ids below 2 or
// above the page count, empty names, and system names unless system tables are shown. It drops a
// row repeating both id and name of an entry, and suffixes "_Copy" onto later tables that share a
// name. A shared position counter is advanced before each Accept, and the builder must step it
// back for a row it does not keep. PlainRule restates the duplicate rule with plain loops so a
// randomized test can compare it with the builder. The last test covers MarkInternalTables hiding
// flat tables of complex columns.
struct CatalogRow {
    int32_t id;
    std::u16string name;
};

// Position starts at -1 and is raised before each Accept, so it names the slot the row would take;
// after a rejected or repeated row it must equal the last index again, which the EXPECT checks
// after each row. The default pageCount of 100 makes any id above 100 out of range.
std::vector<TableEntry> Build(const std::vector<CatalogRow>& rows, bool showSystemTables = false,
                              uint64_t pageCount = 100)
{
    std::vector<TableEntry> list;
    int position = -1;
    for (const CatalogRow& row : rows) {
        ++position;
        CTableListBuilder(list, position).Accept(row.id, row.name, pageCount, showSystemTables);
        EXPECT_EQ(position, static_cast<int>(list.size()) - 1);
    }
    return list;
}

// Each entry renders as "name@id " with a trailing space, so every expected string ends with a
// space.
std::string Names(const std::vector<TableEntry>& list)
{
    std::string text;
    for (const TableEntry& entry : list)
        text += U16ToUtf8(entry.name) + "@" + std::to_string(entry.id) + " ";
    return text;
}

// The second Orders gets one suffix, and the third one ends with two suffixes.
TEST(TableListRules, SecondAndThirdTableOfOneNameGetCopySuffixes)
{
    EXPECT_EQ(Names(Build({{10, u"Orders"}, {20, u"Orders"}, {30, u"Orders"}})),
              "Orders@10 Orders_Copy@20 Orders_Copy_Copy@30 ");
}

// The last two rows repeat both id and name of earlier entries, so they add nothing and the order
// of the first two is kept.
TEST(TableListRules, RepeatedRowAddsNothing)
{
    EXPECT_EQ(Names(Build({{10, u"Orders"}, {11, u"Lines"}, {10, u"Orders"}, {11, u"Lines"}})), "Orders@10 Lines@11 ");
}

TEST(TableListRules, Rejections)
{
    struct Case {
        CatalogRow row;
        bool showSystem;
        bool kept;
    };
    // Ids 1, 0 and -1 are rejected and 2 is the lowest kept; with pageCount 100, id 100 is kept
    // and 101 rejected. An empty name is rejected but a spaces-only name is kept. MSysObjects is
    // kept only with showSystem, while msysLocal and MSy are kept because neither counts as a
    // system name.
    const Case cases[] = {
        {{1, u"T"}, false, false},          {{0, u"T"}, false, false},
        {{-1, u"T"}, false, false},         {{2, u"T"}, false, true},
        {{100, u"T"}, false, true},         {{101, u"T"}, false, false},
        {{5, u""}, false, false},           {{5, u"   "}, false, true},
        {{5, u"MSysObjects"}, false, false}, {{5, u"MSysObjects"}, true, true},
        {{5, u"msysLocal"}, false, true},   {{5, u"MSy"}, false, true},
    };
    for (const Case& c : cases) {
        const std::vector<TableEntry> list = Build({c.row}, c.showSystem);
        EXPECT_EQ(list.size(), c.kept ? 1u : 0u) << c.row.id << " " << U16ToUtf8(c.row.name);
    }
}

TEST(TableListRules, SystemNamesAreCaseSensitive)
{
    EXPECT_TRUE(IsSystemObjectName(u"MSysQueries"));
    EXPECT_FALSE(IsSystemObjectName(u"MSYSQueries"));
    EXPECT_FALSE(IsSystemObjectName(u"MSy"));
}

// The duplicate-name rule written out as plain loops over the whole list.
void PlainRule(std::vector<TableEntry>& list, int& position, int32_t id, const std::u16string& name, uint64_t pages)
{
    ++position;
    // The same rejection as the builder; the position raised above is restored so it again names
    // the last index.
    if (id < 2 || static_cast<uint64_t>(id) > pages || name.empty() || IsSystemObjectName(name)) {
        --position;
        return;
    }
    // The row is appended first, and clashes are then resolved by comparing every ordered pair of
    // entries.
    list.push_back({id, name, false, name});
    for (size_t j = 0; j < list.size(); ++j) {
        for (size_t k = 0; k < list.size(); ++k) {
            if (k == j || list[j].name != list[k].name)
                continue;
            // Same name and same id means a repeated row: the newest entry is popped and the
            // position stepped back. When j indexed that popped entry, the scan ends because
            // list[j] no longer exists.
            if (list[j].id == list[k].id) {
                const bool last = j == list.size() - 1;
                list.pop_back();
                --position;
                if (last)
                    return;
            } else {
                // Same name but different id: entry k gains a suffix. The loops keep running, so
                // the renamed entry can clash again and gain another one, which yields names like
                // A_Copy_Copy.
                list[k].name += u"_Copy";
            }
        }
    }
}

// The fixed seed makes failures reproducible. Ids 0..5 against pageCount 4 hit both rejection
// bounds. The names include ready-made _Copy names and a system name, so repeats and cascading
// suffixes occur. After every one of the 12 steps, the list and the position must match the plain
// rule.
TEST(TableListRules, IndexedRuleMatchesPlainLoops)
{
    std::mt19937 random(12345);
    const std::u16string names[] = {u"A", u"A_Copy", u"A_Copy_Copy", u"B", u"B_Copy", u"MSysX"};
    for (int round = 0; round < 300; ++round) {
        std::vector<TableEntry> fast;
        std::vector<TableEntry> plain;
        int fastPosition = -1;
        int plainPosition = -1;
        for (int step = 0; step < 12; ++step) {
            const int32_t id = static_cast<int32_t>(random() % 6);
            const std::u16string& name = names[random() % 6];
            ++fastPosition;
            CTableListBuilder(fast, fastPosition).Accept(id, name, 4, false);
            PlainRule(plain, plainPosition, id, name, 4);
            ASSERT_EQ(Names(fast), Names(plain)) << "round " << round << " step " << step;
            ASSERT_EQ(fastPosition, plainPosition);
        }
    }
}

// Ids 2..40001 and names T0..T39999 are all distinct. Id 99999 named T1 then clashes by name with
// index 1 (T1, id 3), so the new entry becomes T1_Copy. Id 4 named T2 repeats index 2 exactly and
// is dropped, leaving 40001 entries.
TEST(TableListRules, LongListKeepsEveryTable)
{
    std::vector<TableEntry> list;
    int position = -1;
    CTableListBuilder builder(list, position);
    for (int i = 0; i < 40000; ++i) {
        ++position;
        builder.Accept(2 + i % 50000, u"T" + Utf8ToU16(std::to_string(i)), 100000, false);
    }
    ++position;
    builder.Accept(99999, u"T1", 100000, false);
    ++position;
    builder.Accept(2 + 2, u"T2", 100000, false);
    ASSERT_EQ(list.size(), 40001u);
    EXPECT_EQ(list[1].name, u"T1");
    EXPECT_EQ(list.back().name, u"T1_Copy");
}

}  // namespace

// The flat table of a complex column leaves the list while its owner is known; owner page 10,
// flat table page 20, table list {owner?, flat}, catalog naming {owner?}.
TEST(TableListRules, FlatTablesOfKnownOwnersAreInternal)
{
    // Flat page 20 is linked to owner page 10. The flat table stays out of the listing when its
    // owner is listed or its page is in the catalog set. Showing system tables lists it
    // regardless, and it is also listed when the owner is neither listed nor in the catalog.
    ComplexColumnLink link;
    link.column = u"Pictures";
    link.ownerPage = 10;
    link.flatPage = 20;
    const std::vector<ComplexColumnLink> links{link};
    struct Case {
        const char* name;
        bool ownerListed;
        bool ownerInCatalog;  // e.g. MSysResources, named by the catalog but not listed
        bool showSystem;
        bool internal;
    };
    const Case cases[] = {
        {"owner listed", true, true, false, true},
        {"owner a hidden system table", false, true, false, true},
        {"owner listed in Advanced Mode", true, false, false, true},
        {"owner gone", false, false, false, false},
        {"system tables shown", true, true, true, false},
    };
    for (const Case& c : cases) {
        std::vector<ScannedTable> tables;
        const auto add = [&](const char16_t* name, int32_t page) {
            ScannedTable table;
            table.name = table.listedName = name;
            table.page = page;
            tables.push_back(table);
        };
        if (c.ownerListed)
            add(u"Owner", 10);
        add(u"f_1_Pictures", 20);
        add(u"Other", 30);
        // The catalog set names all three pages or none.
        const std::set<int32_t> catalog = c.ownerInCatalog ? std::set<int32_t>{10, 20, 30} : std::set<int32_t>{};
        MarkInternalTables(tables, links, catalog, c.showSystem);
        std::string listed;
        for (const ScannedTable& table : tables)
            if (IsListedTable(table))
                listed += U16ToUtf8(table.name) + " ";
        const std::string expected =
            std::string(c.ownerListed ? "Owner " : "") + (c.internal ? "" : "f_1_Pictures ") + "Other ";
        EXPECT_EQ(listed, expected) << c.name;
    }
    // A link whose flat table names itself as its owner is no owned flat table.
    link.ownerPage = 20;
    // Page 20 is in the catalog set, yet a link whose owner page equals its flat page does not
    // count as owning it.
    EXPECT_FALSE(IsOwnedFlatTable(20, {link}, {}, {20}));
}
