// Query target: arbitrary query catalog rows fed to the SQL rebuild, in both layouts and
// through the frame's ShowQuerySql. The input is a sequence of rows:
//   u8 attribute (values above 12 become 255 or stay, by the low bit), i8 flag,
//   then name1, name2 and expression, each a u8 header and its characters: a header with the
//   high bit set picks one of a few table names (so that joins find their tables), otherwise
//   its low six bits give the count of UTF-16 characters that follow (two bytes each).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "catalog/FrameCore.h"
#include "catalog/HeadlessUi.h"
#include "catalog/QuerySql.h"

namespace {

constexpr int32_t kObjectId = 7;

const char16_t* const kNames[] = {u"A", u"B", u"C", u"Order Details", u"a", u"T1", u" ", u""};

class CInput {
public:
    CInput(const uint8_t* data, size_t size) : m_pData(data), m_nSize(size) {}

    bool AtEnd() const { return m_nPos >= m_nSize; }

    uint8_t Byte() { return m_nPos < m_nSize ? m_pData[m_nPos++] : 0; }

    std::u16string Text()
    {
        const uint8_t header = Byte();
        if (header & 0x80)
            return kNames[header & 7];
        std::u16string text;
        for (int i = 0; i < (header & 0x3F) && !AtEnd(); ++i) {
            const uint8_t low = Byte();
            text += static_cast<char16_t>(low | (Byte() << 8));
        }
        return text;
    }

private:
    const uint8_t* m_pData;
    size_t m_nSize;
    size_t m_nPos = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 20000)
        return 0;
    CInput input(data, size);
    std::vector<QueryRow> rows;
    while (!input.AtEnd()) {
        QueryRow row;
        const uint8_t attribute = input.Byte();
        row.attribute = attribute <= 12 ? attribute : (attribute & 1 ? 255 : attribute);
        row.flag = static_cast<int8_t>(input.Byte());
        row.name1 = input.Text();
        row.name2 = input.Text();
        row.expression = input.Text();
        row.objectId = kObjectId;
        rows.push_back(std::move(row));
    }

    const QueryAttributeLists lists = GroupQueryRows(rows, kObjectId);
    for (QuerySqlLayout layout : {QuerySqlLayout::Display, QuerySqlLayout::Access})
        (void)RebuildQuerySql(lists, layout);
    for (int32_t type = 0; type <= 10; ++type)
        (void)BuildFromText(lists, type);

    CHeadlessUi ui;
    CFrameCore core(ui);
    (void)core.ShowQuerySql(rows, kObjectId);
    return 0;
}
