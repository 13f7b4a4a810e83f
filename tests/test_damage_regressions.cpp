// Damaged-file cases found by the corruption sweep and the fuzz targets, one small file each.

#include <gtest/gtest.h>

#include "TableImages.h"

namespace {

ColumnSpec LongColumn(const char16_t* name, uint16_t number, uint16_t offset)
{
    ColumnSpec c;
    c.name = name;
    c.type = COL_LONG;
    c.number = number;
    c.fixedOffset = offset;
    c.length = 4;
    return c;
}

class DamageRegression : public ::testing::TestWithParam<int> {
protected:
    int Gen() const { return GetParam(); }
};

// A column count of FFFFh in a one-page definition: the parse fails, and the column list does
// not keep room for 65535 columns that the definition cannot hold.
TEST_P(DamageRegression, HugeColumnCountReservesNoMoreThanTheDefinitionHolds)
{
    CJetImage image(Gen(), 4);
    TableSpec t;
    t.columns = {LongColumn(u"A", 0, 0), LongColumn(u"B", 1, 4)};
    Bytes def = image.BuildDefinition(t);
    const size_t countAt = Gen() == 3 ? 25 : 45;
    def[countAt] = 0xFF;
    def[countAt + 1] = 0xFF;
    image.PlaceDefinition(def, {2});
    auto reader = image.Open();
    EXPECT_FALSE(reader->ParseTableDef(2));
    EXPECT_LE(reader->Columns().capacity(), image.PageSize() / 18 + 1);
}

INSTANTIATE_TEST_SUITE_P(Generations, DamageRegression, ::testing::Values(3, 4),
                         [](const ::testing::TestParamInfo<int>& info) { return "Jet" + std::to_string(info.param); });

}  // namespace
