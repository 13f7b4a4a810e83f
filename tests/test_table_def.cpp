// Table definitions: the chain of definition pages, column names and their substitutes,
// the column order, indexes, and the object catalog's column look-ups and fixed layouts.

#include <gtest/gtest.h>

#include "tests/support/TableImages.h"

namespace {

// Each byte is widened to one char16_t, so only ASCII text converts correctly; the cases with
// other letters set ColumnSpec::name from u"" literals instead.
std::u16string U(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Builds a column spec from a name, column number, offset into the fixed part of the row, and
// length (4 by default). Every field it does not set keeps ColumnSpec's default.
ColumnSpec Fixed(const std::string& name, uint16_t number, uint16_t offset, uint16_t length = 4)
{
    ColumnSpec c;
    c.name = U(name);
    c.number = number;
    c.fixedOffset = offset;
    c.length = length;
    return c;
}

// Builds a text column flagged as not fixed. varIndex is its slot among the variable-length
// columns, and its declared length is 100.
ColumnSpec Variable(const std::string& name, uint16_t number, uint16_t varIndex)
{
    ColumnSpec c;
    c.name = U(name);
    c.type = COL_TEXT;
    c.number = number;
    c.fixed = false;
    c.varIndex = varIndex;
    c.length = 100;
    return c;
}

// Collects names in position order through GetColumnName, so this must run after a successful
// ParseTableDef.
std::vector<std::u16string> Names(MdbParent& r)
{
    std::vector<std::u16string> names;
    for (int i = 0; i < r.TdefColumnCount(); ++i)
        names.push_back(r.GetColumnName(i));
    return names;
}

// Each test runs once per generation. The helpers give each generation's header and entry sizes so
// tests can work out where name records fall.
class TableDefTest : public ::testing::TestWithParam<int> {
protected:
    int Gen() const { return GetParam(); }
    // Header end of the generation: where the column entries begin (no real indexes).
    int64_t EntriesStart() const { return Gen() == 3 ? 43 : 63; }
    int64_t EntrySize() const { return Gen() == 3 ? 18 : 25; }
    // A Jet 3 name record is a length byte plus one byte per character; a Jet 4 record is a 2-byte
    // length plus two bytes per character. The 31-character names used below take 32 and 64 bytes.
    int64_t NameRecord(size_t chars) const { return Gen() == 3 ? 1 + chars : 2 + 2 * chars; }
};

TEST_P(TableDefTest, ThreePageChainIsAssembledAndNamesCrossPageBoundaries)
{
    CJetImage image(Gen(), 12);
    TableSpec t;
    // The low 16 bits of 0x10007 are 7. The full count and the truncated page value are checked
    // separately.
    t.rowCount = 0x10007;  // m_nPageRows takes the low 16 bits
    const int count = 100;
    for (int i = 0; i < count; ++i) {
        std::string name = "A fairly long column name #" + std::to_string(1000 + i);
        // Each column sits 4 bytes after the previous one, so column 42 is expected at offset 168.
        t.columns.push_back(Fixed(name, static_cast<uint16_t>(i), static_cast<uint16_t>(4 * i)));
    }
    const Bytes def = image.BuildDefinition(t);
    const int64_t page = image.PageSize();
    // Together, these two asserts demand a definition that needs exactly three pages: a first page
    // counted whole, plus later pages counted at page size minus 8 bytes each.
    const int64_t tail = page - 8;
    ASSERT_GT(static_cast<int64_t>(def.size()), page + tail);
    ASSERT_LE(static_cast<int64_t>(def.size()), page + 2 * tail);
    // Both page ends fall inside a name record, not between two.
    const int64_t namesStart = EntriesStart() + count * EntrySize();
    const int64_t record = NameRecord(t.columns[0].name.size());
    for (int64_t boundary : {page, page + tail}) {
        ASSERT_GT(boundary, namesStart);
        EXPECT_NE((boundary - namesStart) % record, 0);
    }
    // The chain is placed on pages 9, 3 and 6 in that order. Parsing must follow the links rather
    // than page numbers, starting at 9.
    image.PlaceDefinition(def, {9, 3, 6});

    auto r = image.Open();
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->ParseTableDef(9));
    ASSERT_EQ(r->TdefColumnCount(), count);
    ASSERT_EQ(r->Columns().size(), static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(r->GetColumnName(i), t.columns[static_cast<size_t>(i)].name) << i;
    EXPECT_EQ(r->TdefRowCount(), 0x10007u);
    EXPECT_EQ(r->m_nPageRows, 7);
    EXPECT_EQ(r->Columns()[42].FixedOffset(), 168);
    // The jet3 flag on every parsed column follows the generation of the image.
    EXPECT_EQ(r->Columns()[42].jet3, Gen() == 3);
}

TEST_P(TableDefTest, ChainThatLoopsEndsAndParses)
{
    CJetImage image(Gen(), 8);
    TableSpec t;
    for (int i = 0; i < 60; ++i)
        t.columns.push_back(Fixed("Looping column " + std::to_string(i) + " with padding text",
                                  static_cast<uint16_t>(i), static_cast<uint16_t>(4 * i)));
    image.PlaceDefinition(image.BuildDefinition(t), {3, 5});
    // The last page points back to the first.
    image.Page(5)[4] = 3;
    auto r = image.Open();
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->ParseTableDef(3));
    ASSERT_EQ(r->Columns().size(), 60u);
    EXPECT_EQ(r->GetColumnName(59), u"Looping column 59 with padding text");

    // A page that names itself as its successor.
    CJetImage self(Gen(), 4);
    TableSpec small;
    small.columns = {Fixed("Only", 0, 0)};
    self.PlaceDefinition(self.BuildDefinition(small), {2});
    // A single page linking to itself must also end after one read.
    self.Page(2)[4] = 2;
    auto r2 = self.Open();
    ASSERT_TRUE(r2);
    ASSERT_TRUE(r2->ParseTableDef(2));
    EXPECT_EQ(Names(*r2), std::vector<std::u16string>{u"Only"});
}

TEST_P(TableDefTest, UnusableNamesGetSubstitutesAndBlanksAreTrimmed)
{
    struct Case {
        std::u16string stored;
        std::u16string shown;
    };
    // A substitute name is Column_ followed by the column's position plus one. For example, the
    // empty name at index 4 becomes Column_5.
    const std::vector<Case> cases = {
        {u"Id", u"Id"},
        {u"Caf\u00e9", u"Caf\u00e9"},          // a letter above 7Fh is a letter like any other
        {u"[.]", u"Column_3"},                // only forbidden characters
        {u"  Price ", u"Price"},              // blanks around the name
        {u"", u"Column_5"},                   // stored length 0
        {u"Na!me.`x`", u"Namex"},             // forbidden characters removed inside
        {u"   ", u"Column_7"},                // blanks only
        {u"After", u"After"},                 // read from its own position
        {u"Gr\u00f6\u00dfe", u"Gr\u00f6\u00dfe"},  // German letters
        {u"A\u0085B", u"Column_10"},          // a C1 control character: a damaged record
        {u"A\u007fB", u"Column_11"},          // DEL
        {u"\u0001\u001f", u"Column_12"},      // C0 control characters are removed, nothing is left
    };
    CJetImage image(Gen(), 4);
    TableSpec t;
    for (size_t i = 0; i < cases.size(); ++i) {
        ColumnSpec c = Fixed("", static_cast<uint16_t>(i), static_cast<uint16_t>(4 * i));
        c.name = cases[i].stored;
        t.columns.push_back(c);
    }
    image.PlaceDefinition(image.BuildDefinition(t), {2});
    auto r = image.Open();
    ASSERT_TRUE(r->ParseTableDef(2));
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(r->GetColumnName(static_cast<int>(i)), cases[i].shown) << i;
        if (cases[i].shown.rfind(u"Column_", 0) == 0) {
            // For a substituted name, nameLength is the substitute's own length; Column_10, for
            // instance, gives 9.
            EXPECT_EQ(r->Columns()[i].nameLength, cases[i].shown.size()) << i;
        }
    }
    // For a stored name, nameLength is its stored byte count: "Id" is 2 bytes in Jet 3 and 4 bytes
    // in Jet 4's two-byte characters.
    EXPECT_EQ(r->Columns()[0].nameLength, Gen() == 3 ? 2 : 4);
}

TEST_P(TableDefTest, ColumnCountZeroFails)
{
    CJetImage image(Gen(), 4);
    TableSpec t;
    image.PlaceDefinition(image.BuildDefinition(t), {2});
    auto r = image.Open();
    EXPECT_FALSE(r->ParseTableDef(2));
    // A zero column count is refused as NoColumns and leaves no columns. GetColumnName then
    // returns an empty name for any index, negative ones included.
    EXPECT_EQ(r->LastTableDefRefusal(), TableDefRefusal::NoColumns);
    EXPECT_TRUE(r->Columns().empty());
    for (int i : {-1, 0, 1})
        EXPECT_EQ(r->GetColumnName(i), u"");
    // Pages outside the file fail the same way.
    EXPECT_FALSE(r->ParseTableDef(-1));
    EXPECT_EQ(r->LastTableDefRefusal(), TableDefRefusal::PageOutOfFile);
    EXPECT_FALSE(r->ParseTableDef(99));
    EXPECT_EQ(r->LastTableDefRefusal(), TableDefRefusal::PageOutOfFile);
}

TEST_P(TableDefTest, ColumnsSortByNumberOnlyBelow255)
{
    // 254 columns stored in descending number order come back sorted, with c0 first. At 255
    // columns the stored order is kept, so c254 stays first.
    for (int count : {254, 255}) {
        CJetImage image(Gen(), 12);
        TableSpec t;
        // Stored in descending column-number order.
        for (int i = 0; i < count; ++i)
            t.columns.push_back(Fixed("c" + std::to_string(count - 1 - i), static_cast<uint16_t>(count - 1 - i), 0));
        image.PlaceDefinition(image.BuildDefinition(t), {2, 3, 4, 5});
        auto r = image.Open();
        ASSERT_TRUE(r->ParseTableDef(2)) << count;
        ASSERT_EQ(r->Columns().size(), static_cast<size_t>(count));
        if (count < 255) {
            EXPECT_EQ(r->GetColumnName(0), u"c0");
            EXPECT_EQ(r->GetColumnName(count - 1), U("c" + std::to_string(count - 1)));
        } else {
            EXPECT_EQ(r->GetColumnName(0), u"c254");
            EXPECT_EQ(r->GetColumnName(254), u"c0");
        }
    }
}

TableSpec IndexedTable()
{
    TableSpec t;
    // Column numbers are 0 Id, 1 Name and 2 Price. The column maps list numbers per index: {2, 0}
    // gives Price then Id, {0} gives Id and {1} gives Name.
    t.columns = {Fixed("Id", 0, 0), Variable("Name", 1, 0), Fixed("Price", 2, 4, 8)};
    t.columns[2].type = COL_CURRENCY;
    t.columnMaps = {{2, 0}, {0}, {1}};
    t.indexes = {{u"ByPrice", 0, 0}, {u"PrimaryKey", 1, 1}, {u"ToOther", 2, 2}};
    return t;
}

TEST_P(TableDefTest, IndexesAreCollectedWithColumnTextAndMarks)
{
    CJetImage image(Gen(), 4);
    image.PlaceDefinition(image.BuildDefinition(IndexedTable()), {2});
    auto r = image.Open();

    ASSERT_TRUE(r->ParseTableDef(2));
    // Index collection is off by default, so a parse leaves both index lists empty.
    EXPECT_TRUE(r->m_indexes.empty());  // not collecting
    EXPECT_TRUE(r->m_indexNames.empty());

    // The flag must be set before parsing; only parses run with it set fill the index lists.
    r->m_bCollectIndexes = 1;
    ASSERT_TRUE(r->ParseTableDef(2));
    ASSERT_EQ(r->m_indexes.size(), 3u);
    EXPECT_EQ(r->m_indexColumns.size(), 3u);
    const IndexDef& byPrice = r->m_indexes[0];
    EXPECT_EQ(byPrice.name, u"ByPrice");
    EXPECT_EQ(byPrice.columns, (std::vector<std::u16string>{u"Price", u"Id"}));
    EXPECT_EQ(byPrice.tablePage, 2);
    EXPECT_EQ(byPrice.isPrimary, 0);
    EXPECT_EQ(byPrice.isForeignKey, 0);
    // Jet 4 also calls an index unique when a listed column is a fixed-length one.
    EXPECT_EQ(byPrice.isUnique, Gen() == 3 ? 0 : 1);
    const IndexDef& primary = r->m_indexes[1];
    EXPECT_EQ(primary.columns, std::vector<std::u16string>{u"Id"});
    EXPECT_EQ(primary.isPrimary, 1);
    EXPECT_EQ(primary.isUnique, 1);
    const IndexDef& foreign = r->m_indexes[2];
    EXPECT_EQ(foreign.name, u"ToOther");
    EXPECT_EQ(foreign.columns, std::vector<std::u16string>{u"Name"});
    EXPECT_EQ(foreign.isForeignKey, 1);
    EXPECT_EQ(foreign.isPrimary, 0);

    // The list is not reset by a parse: a second table's indexes are appended.
    ASSERT_TRUE(r->ParseTableDef(2));
    // Each parse appends to m_indexes, so a caller that wants one table's indexes must clear the
    // lists between tables.
    EXPECT_EQ(r->m_indexes.size(), 6u);
}

TEST_P(TableDefTest, IndexColumnsAreFoundByColumnNumber)
{
    // Column number 0 was deleted: the numbers are 1, 2, 3 at positions 0, 1, 2.
    CJetImage image(Gen(), 4);
    TableSpec t;
    // A map entry of 3 has no column at position 3, and entry 1 at position 1 would be Qty.
    // Getting Price and Id therefore shows the look-up goes by column number.
    t.columns = {Fixed("Id", 1, 0), Fixed("Qty", 2, 4), Fixed("Price", 3, 8)};
    t.columnMaps = {{3, 1}};
    t.indexes = {{u"ByPrice", 0, 0}};
    image.PlaceDefinition(image.BuildDefinition(t), {2});
    auto r = image.Open();
    r->m_bCollectIndexes = 1;
    ASSERT_TRUE(r->ParseTableDef(2));
    ASSERT_EQ(r->m_indexes.size(), 1u);
    EXPECT_EQ(r->m_indexes[0].columns, (std::vector<std::u16string>{u"Price", u"Id"}));
}

TEST_P(TableDefTest, UnnamedIndexIsKeptOnlyInJet3)
{
    CJetImage image(Gen(), 4);
    TableSpec t = IndexedTable();
    t.indexes[2].name.clear();
    image.PlaceDefinition(image.BuildDefinition(t), {2});
    auto r = image.Open();
    r->m_bCollectIndexes = 1;
    ASSERT_TRUE(r->ParseTableDef(2));
    // m_indexNames holds two names in both generations. Only Jet 3 keeps the unnamed index in
    // m_indexes, as an empty name.
    EXPECT_EQ(r->m_indexNames.size(), 2u);
    if (Gen() == 3) {
        ASSERT_EQ(r->m_indexes.size(), 3u);
        EXPECT_EQ(r->m_indexes[1].name, u"PrimaryKey");
        EXPECT_EQ(r->m_indexes[2].name, u"");
    } else {
        ASSERT_EQ(r->m_indexes.size(), 2u);
        EXPECT_EQ(r->m_indexes[0].name, u"ByPrice");
        EXPECT_EQ(r->m_indexes[1].name, u"PrimaryKey");
    }
}

TEST_P(TableDefTest, CatalogColumnsAreFoundAfterSorting)
{
    CJetImage image(Gen(), 4);
    TableSpec t;
    // The stored order differs from the number order. The Find methods return positions after
    // sorting by number: Id 0, Type 1, Name 2.
    t.columns = {Variable("Name", 2, 0), Fixed("Id", 0, 0), Fixed("Type", 1, 4, 2)};
    image.PlaceDefinition(image.BuildDefinition(t), {2});
    auto r = image.Open();
    // These look-ups take a page and read its definition themselves; no ParseTableDef call comes
    // first.
    EXPECT_EQ(r->FindNameColumn(2), 2);
    EXPECT_EQ(r->FindIdColumn(2), 0);
    EXPECT_EQ(r->FindTypeColumn(2), 1);
    EXPECT_EQ(r->FindFlagsColumn(2), -1);
    // Name matching is case-sensitive, so "name" does not find Name.
    EXPECT_EQ(r->FindColumn(2, u"name"), -1);
    EXPECT_EQ(r->FindColumn(2, u"Type"), 1);
    EXPECT_EQ(r->FindNameColumn(3), -1);  // not a definition: column count 0
}

TEST_P(TableDefTest, FixedCatalogLayoutReplacesTheColumns)
{
    CJetImage image(Gen(), 4);
    TableSpec t;
    t.columns = {Fixed("Something", 0, 0)};
    image.PlaceDefinition(image.BuildDefinition(t), {2});
    auto r = image.Open();
    ASSERT_TRUE(r->ParseTableDef(2));
    // The fixed layout replaces the one column parsed from the page: Jet 3 gets 8 columns and Jet
    // 4 gets 4. TdefColumnCount follows the new layout.
    EXPECT_TRUE(r->LoadCatalogLayout());
    const auto& cols = r->Columns();
    const size_t expected = Gen() == 3 ? 8 : 4;
    ASSERT_EQ(cols.size(), expected);
    EXPECT_EQ(r->TdefColumnCount(), expected);
    EXPECT_EQ(r->GetColumnName(0), u"Id");
    EXPECT_EQ(r->GetColumnName(2), u"Name");
    EXPECT_EQ(r->GetColumnName(3), u"Type");
    // Jet 4's layout has no index 7, and an index past the count gives an empty name.
    EXPECT_EQ(r->GetColumnName(7), Gen() == 3 ? u"Flags" : u"");
    EXPECT_TRUE(cols[3].IsFixed());
    EXPECT_EQ(cols[3].FixedOffset(), 8);
    EXPECT_EQ(cols[3].Length(), 2);
    // The fixed Type column still reports variable index 1 in this layout.
    EXPECT_EQ(cols[3].VarIndex(), 1);
    EXPECT_FALSE(cols[2].IsFixed());
    EXPECT_EQ(cols[2].TypeCode(), COL_TEXT);
    EXPECT_EQ(cols[1].nameLength, 8);
    for (const ColumnDef& c : cols)
        EXPECT_EQ(c.jet3, Gen() == 3);
    if (Gen() == 3) {
        EXPECT_EQ(cols[7].FixedOffset(), 26);
        EXPECT_EQ(cols[6].Flags(), 0x32);
        EXPECT_EQ(cols[7].ColumnNumber(), 7);
    }
}

INSTANTIATE_TEST_SUITE_P(Generations, TableDefTest, ::testing::Values(3, 4),
                         [](const auto& info) { return "Jet" + std::to_string(info.param); });

// Jet 4 names are UTF-16: letters of every script stay; text that no writer stores in a
// name (broken surrogate pairs, the replacement character, private-use characters) is taken
// for damage and substituted.
TEST(TableDefJet4, NamesInEveryScriptAreKeptUncleanOnesSubstituted)
{
    struct Case {
        std::u16string stored;
        std::u16string shown;
    };
    const std::vector<Case> cases = {
        {u"Anv\u00e4ndare", u"Anv\u00e4ndare"},                  // Swedish
        {u"\u0418\u043c\u044f", u"\u0418\u043c\u044f"},          // Cyrillic
        {u"\u540d\u524d", u"\u540d\u524d"},                      // CJK ideographs
        {u"\u0394\u03b5 x", u"\u0394\u03b5 x"},                 // Greek with a blank
        {u"\u05e9\u05dd", u"\u05e9\u05dd"},                      // Hebrew
        {u"\U0001D400", u"\U0001D400"},                          // a letter beyond the BMP (pair)
        {u"A\xD800", u"Column_7"},                                // high surrogate alone at the end
        {u"\xDC00" u"A", u"Column_8"},                             // low surrogate alone
        {u"A\xD800" u"B", u"Column_9"},                            // high surrogate before a non-surrogate
        {u"A\uFFFD", u"Column_10"},                               // replacement character
        {u"\uE000x", u"Column_11"},                               // private use (BMP)
        {u"x\U000F0000", u"Column_12"},                           // private use (plane 15)
        {u"\u00a0Name\u3000", u"Name"},                          // no-break and ideographic blanks trimmed
    };
    // Only Jet 4 stores UTF-16 names, so this case list runs on a generation 4 image alone.
    // Substitutes follow the same position-plus-one numbering.
    CJetImage image(4, 4);
    TableSpec t;
    for (size_t i = 0; i < cases.size(); ++i) {
        ColumnSpec c = Fixed("", static_cast<uint16_t>(i), static_cast<uint16_t>(4 * i));
        c.name = cases[i].stored;
        t.columns.push_back(c);
    }
    image.PlaceDefinition(image.BuildDefinition(t), {2});
    auto r = image.Open();
    ASSERT_TRUE(r->ParseTableDef(2));
    ASSERT_EQ(r->Columns().size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(r->GetColumnName(static_cast<int>(i)), cases[i].shown) << i;
}

TEST(TableDefJet4, NameLengthAbove510IsTakenAsItsLengthFieldOnly)
{
    CJetImage image(4, 4);
    TableSpec t;
    t.columns = {Fixed("", 0, 0), Fixed("B", 1, 4), Fixed("C", 2, 8)};
    // A stored length of 600 is past 510. The first name is replaced by Column_1, yet B and C
    // after it are still read correctly, so parsing moves past only the length field.
    t.columns[0].storedNameLength = 600;
    image.PlaceDefinition(image.BuildDefinition(t), {2});
    auto r = image.Open();
    ASSERT_TRUE(r->ParseTableDef(2));
    EXPECT_EQ(Names(*r), (std::vector<std::u16string>{u"Column_1", u"B", u"C"}));
}

TEST(TableDefJet4, RealIndexEntriesBeyondTheFirstPageFail)
{
    CJetImage image(4, 4);
    TableSpec t;
    t.columns = {Fixed("A", 0, 0)};
    Bytes def = image.BuildDefinition(t);
    def[51] = 0x60;  // 0x160 real indexes: 63 + 12 * 352 > 4096
    def[52] = 0x01;
    image.PlaceDefinition(def, {2});
    auto r = image.Open();
    // The real-index count puts the entries past the first page. The parse is refused as
    // RealIndexesPastPage and keeps no columns.
    EXPECT_FALSE(r->ParseTableDef(2));
    EXPECT_EQ(r->LastTableDefRefusal(), TableDefRefusal::RealIndexesPastPage);
    EXPECT_TRUE(r->Columns().empty());
}

}  // namespace
