// Table definitions, the parts both generations share: the chain of definition pages,
// column names, the column order and the column text of an index.

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_set>

#include "reader/TableDefParts.h"
#include "reader/TextUtil.h"

namespace {

// Follows the chain of continuation pages whose first link is `next`, calling `visit` with
// the page buffer holding each page that counts. Every next-page pointer taken is
// remembered; a page whose own pointer was already taken ends the chain and does not count.
template <class Visit>
void WalkChain(MdbParent& reader, uint32_t next, Visit visit)
{
    std::unordered_set<uint32_t> taken;
    while (next != 0) {
        if (!reader.ReadPage(next))
            break;
        const uint32_t following = ReadU32(reader.PageBuffer() + kNextDefinitionPageAt);
        if (!taken.insert(following).second)
            break;
        if (!visit())
            break;
        next = following;
    }
}

bool IsUnicodeSpace(char16_t c)
{
    return c == u' ' || (c >= 9 && c <= 13) || c == 0xA0 || c == 0x3000;
}

}  // namespace

uint32_t DefinitionNextPage(MdbParent& reader, int32_t page)
{
    if (!reader.ReadPage(page) || reader.PageBuffer() == nullptr)
        return 0;
    return ReadU32(reader.PageBuffer() + kNextDefinitionPageAt);
}

bool AssembleDefinition(MdbParent& reader, int32_t page, std::vector<uint8_t>& out)
{
    out.clear();
    if (!reader.ReadPage(page))
        return false;
    const size_t pageSize = reader.PageSize();
    const size_t tail = pageSize - kDefinitionPageDataAt;
    const uint32_t first = ReadU32(reader.PageBuffer() + kNextDefinitionPageAt);

    size_t continuations = 0;
    WalkChain(reader, first, [&] {
        ++continuations;
        return true;
    });

    try {
        out.assign(pageSize + continuations * tail, 0);
    } catch (const std::bad_alloc&) {
        out.clear();
        return false;
    } catch (const std::length_error&) {
        out.clear();
        return false;
    }

    if (!reader.ReadPage(page)) {
        out.clear();
        return false;
    }
    std::memcpy(out.data(), reader.PageBuffer(), pageSize);
    size_t size = pageSize;
    WalkChain(reader, first, [&] {
        if (size + tail > out.size())
            return false;
        std::memcpy(out.data() + size, reader.PageBuffer() + kDefinitionPageDataAt, tail);
        size += tail;
        return true;
    });
    out.resize(size);
    return true;
}

void DefCopy(const std::vector<uint8_t>& def, int64_t pos, uint8_t* dest, size_t count)
{
    std::memset(dest, 0, count);
    if (pos < 0 || static_cast<uint64_t>(pos) >= def.size())
        return;
    const size_t avail = std::min(count, def.size() - static_cast<size_t>(pos));
    std::memcpy(dest, def.data() + pos, avail);
}

std::u16string DefUtf16Text(const std::vector<uint8_t>& def, int64_t pos, int64_t byteCount)
{
    std::u16string text;
    for (int64_t i = 0; i + 1 < byteCount; i += 2) {
        const char16_t c = DefU16(def, pos + i);
        if (c == 0)
            break;
        text.push_back(c);
    }
    return text;
}

std::u16string DefByteText(const std::vector<uint8_t>& def, int64_t pos, int64_t count)
{
    std::u16string text;
    for (int64_t i = 0; i < count; ++i) {
        const uint8_t c = DefU8(def, pos + i);
        if (c == 0)
            break;
        text.push_back(c);
    }
    return text;
}

std::u16string TrimUnicodeSpace(const std::u16string& text)
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && IsUnicodeSpace(text[first]))
        ++first;
    while (last > first && IsUnicodeSpace(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

bool IsCleanNameText(const std::u16string& text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // C0 and C1 control characters, and the replacement character of a failed decoding.
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xFFFD)
            return false;
        // Private-use characters of the Basic Multilingual Plane.
        if (c >= 0xE000 && c <= 0xF8FF)
            return false;
        if (c >= 0xDC00 && c <= 0xDFFF)
            return false;  // a low surrogate without its high one
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                return false;  // a high surrogate without its low one
            // Planes 15 and 16 are private use: high surrogates DB80h to DBFFh.
            if (c >= 0xDB80)
                return false;
            ++i;
        }
    }
    return true;
}

std::u16string FinishColumnName(MdbParent& reader, const std::u16string& stored, int number, bool& substituted)
{
    std::u16string name = reader.CleanName(stored);
    // Letters of every script are kept; what no writer puts into a name (control codes,
    // broken surrogate pairs, replacement and private-use characters) marks a damaged record.
    if (!IsCleanNameText(name))
        name.clear();
    name = TrimUnicodeSpace(name);
    substituted = name.empty();
    if (substituted)
        name = u"Column_" + DecimalText(number);
    return name;
}

std::vector<std::u16string> IndexColumnNames(const std::vector<ColumnDef>& columns,
                                             const std::vector<std::pair<uint16_t, uint8_t>>& map, bool& anyFixed)
{
    std::vector<std::u16string> names;
    for (const auto& [column, order] : map) {
        (void)order;
        if (column == 0xFFFF)
            break;
        // The map names a column by its column number, which differs from its position in
        // the list once a column has been deleted from the table or when the entries are
        // not stored in number order.
        const auto found = std::find_if(columns.begin(), columns.end(),
                                        [number = column](const ColumnDef& c) { return c.ColumnNumber() == number; });
        if (found != columns.end()) {
            names.push_back(found->name);
            if (found->IsFixed())
                anyFixed = true;
        }
    }
    return names;
}

bool ReadColumnEntries(MdbParent& reader, const std::vector<uint8_t>& def, int64_t columnCount, int64_t entrySize,
                       NameRecordReader readName, int64_t& pos, std::vector<ColumnDef>& columns)
{
    const int64_t size = static_cast<int64_t>(def.size());
    const uint64_t fileLength = reader.m_nFileLength;
    const bool jet3 = reader.Generation() == 3;
    int64_t names = 0;     // bytes of name records consumed so far
    int64_t namesEnd = 0;  // position after the last name record
    // The stored count is not trusted for the allocation: no more entries than the assembled
    // definition can hold are reserved (a damaged count of 65535 would otherwise cost megabytes).
    columns.reserve(static_cast<size_t>(std::min(columnCount, std::max<int64_t>(size - pos, 0) / entrySize + 1)));
    for (int64_t i = 1; i <= columnCount; ++i) {
        ColumnDef column;
        column.jet3 = jet3;
        int64_t q = pos;
        if (pos < size) {
            DefCopy(def, pos, column.entry.data(), static_cast<size_t>(entrySize));
            pos += entrySize;
            const int64_t entriesLeft = (columnCount - i) * entrySize;
            if (static_cast<uint64_t>(pos) > fileLength || static_cast<uint64_t>(entriesLeft + names) >= fileLength)
                return false;
            q = pos + entriesLeft + names;
        }

        NameRecord record;
        if (q < size)
            record = readName(def, q);
        names += record.size;
        namesEnd = q + record.size;

        bool substituted = false;
        column.name = FinishColumnName(reader, record.text, static_cast<int>(i), substituted);
        column.nameLength = substituted ? static_cast<uint16_t>(column.name.size()) : record.length;
        columns.push_back(std::move(column));
    }
    pos = namesEnd;
    return true;
}

std::u16string MdbParent::GetColumnName(int index)
{
    const auto& columns = Columns();
    if (index < 0 || static_cast<size_t>(index) >= columns.size())
        return {};
    return columns[static_cast<size_t>(index)].name;
}

std::u16string MdbParent::CleanName(const std::u16string& name)
{
    std::u16string out;
    out.reserve(name.size());
    for (char16_t c : name) {
        if ((c >= 1 && c <= 31) || c == u'.' || c == u'!' || c == u'[' || c == u']' || c == u'`')
            continue;
        out.push_back(c);
    }
    return out;
}

// Selection sort by column number over the first (column count) columns. Only a strictly
// smaller key replaces the candidate, so columns with equal numbers keep their first-found
// order among the candidates.
void MdbParent::SortColumns()
{
    auto& columns = Columns();
    const size_t count = std::min<size_t>(TdefColumnCount(), columns.size());
    for (size_t i = 0; i + 1 < count; ++i) {
        size_t best = i;
        for (size_t j = i + 1; j < count; ++j)
            if (columns[j].SortKey() < columns[best].SortKey())
                best = j;
        if (best != i)
            std::swap(columns[i], columns[best]);
    }
}
