/*
 * Turns one column's values into the order of its lines. Number keys begin packed into one uint64
 * per line, so a single std::sort orders them by key and breaks ties by line; the first value that
 * does not fit switches to a per-line double array. Text keys intern each distinct text in an
 * open-addressed hash table, rank the distinct texts by collation, either through collation keys
 * or through the collator, and then reuse the same packing with the rank in the high half. Each
 * Sorted call consumes and frees its data, so an object sorts once.
 */
#include "app/SortKeys.h"

#include "app/CollationKeys.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Masks the line out of a packed key; shifted left by 32 it masks the key half instead.
constexpr uint64_t kLowHalf = 0xFFFFFFFFu;
// Pairs of texts whose order the collator confirms before the keys' order is taken.
constexpr size_t kCheckedPairs = 4096;

// The explicit length means the view needs no terminator and may hold embedded NULs.
QString Wide(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The lines packed into the low halves of sorted keys, in that order.
std::vector<uint32_t> LinesOf(std::vector<uint64_t>& packed)
{
    // Sorting the packed integers orders them by the high half and then by line, so no stable sort
    // is needed. The input is freed before returning, so the 8-byte keys and the 4-byte lines
    // coexist only during the copy loop.
    std::sort(packed.begin(), packed.end());
    std::vector<uint32_t> lines(packed.size());
    for (size_t i = 0; i < packed.size(); ++i)
        lines[i] = static_cast<uint32_t>(packed[i] & kLowHalf);
    packed.clear();
    packed.shrink_to_fit();
    return lines;
}

}  // namespace

// While packed, an integral value in the int32 range is stored as value − INT32_MIN. This maps
// −2147483648..2147483647 to 0..4294967295, so unsigned order equals signed order; for example, −1
// becomes 2147483647 and 0 becomes 2147483648. Any other value unpacks everything once, and every
// later key goes to m_values.
void CNumberKeys::Add(uint32_t line, double value)
{
    if (m_bPacked) {
        if (value >= INT32_MIN && value <= INT32_MAX && value == std::trunc(value)) {
            const auto biased = static_cast<uint64_t>(static_cast<int64_t>(value) - INT32_MIN);
            m_packed.push_back(biased << 32 | line);
            return;
        }
        Unpack();
    }
    // m_values is indexed by stored line, so `line` must be below the count given to the
    // constructor.
    m_values[line] = value;
    m_lines.push_back(line);
}

// Reverses the bias to get back each value, sets m_values for every stored line (0.0 for lines
// never added) and keeps the keyed lines in the order they were added. The one extra reserved slot
// holds the value that caused the unpack, which Add pushes right after.
void CNumberKeys::Unpack()
{
    m_bPacked = false;
    m_values.assign(m_nLineCount, 0.0);
    m_lines.reserve(m_packed.size() + 1);
    for (const uint64_t key : m_packed) {
        const auto line = static_cast<uint32_t>(key & kLowHalf);
        m_values[line] = static_cast<double>(static_cast<int64_t>(key >> 32) + INT32_MIN);
        m_lines.push_back(line);
    }
    m_packed.clear();
    m_packed.shrink_to_fit();
}

std::vector<uint32_t> CNumberKeys::Sorted(bool descending)
{
    if (m_bPacked) {
        // Descending: the key's bits inverted; the line, which breaks ties, stays as it is.
        if (descending)
            for (uint64_t& key : m_packed)
                key ^= kLowHalf << 32;
        // Example: biased keys 5 and 9 become 0xFFFFFFFA and 0xFFFFFFF6, so 9 sorts first, while
        // the lines of equal keys still ascend.
        return LinesOf(m_packed);
    }
    std::vector<uint32_t> lines = std::move(m_lines);
    const std::vector<double>& values = m_values;
    // The line breaks ties, so an unstable sort keeps equal keys in stored order.
    if (descending)
        std::sort(lines.begin(), lines.end(), [&](uint32_t a, uint32_t b) {
            // Comparing b's value before a's gives descending order, but the tie still puts the
            // lower line first, as in the packed path.
            return values[b] < values[a] || (values[a] == values[b] && a < b);
        });
    else
        std::sort(lines.begin(), lines.end(), [&](uint32_t a, uint32_t b) {
            return values[a] < values[b] || (values[a] == values[b] && a < b);
        });
    // Only m_values needs freeing; m_lines has already been moved into the result.
    m_values.clear();
    m_values.shrink_to_fit();
    return lines;
}

// Each line starts as kNone. The table starts at 1024 slots, a power of two, which the masking in
// Add and Grow relies on.
CTextKeys::CTextKeys(size_t lineCount) : m_ids(lineCount, kNone), m_slots(1024, 0) {}

// A text runs from the previous text's end (0 for id 0) to its own end; this is valid only until
// FreeTexts.
std::string_view CTextKeys::Text(uint32_t id) const
{
    const size_t begin = id == 0 ? 0 : m_ends[id - 1];
    return std::string_view(m_texts).substr(begin, m_ends[id] - begin);
}

// Slot positions depend on the mask, so every id is rehashed from its text into the doubled table;
// the ids and the texts themselves do not change.
void CTextKeys::Grow()
{
    std::vector<uint32_t> table(m_slots.size() * 2, 0);
    const size_t mask = table.size() - 1;
    for (uint32_t id = 0; id < m_ends.size(); ++id) {
        size_t at = std::hash<std::string_view>{}(Text(id)) & mask;
        while (table[at] != 0)
            at = (at + 1) & mask;
        table[at] = id + 1;
    }
    m_slots = std::move(table);
}

// Linear probing from the text's hash: a taken slot holding the same text reuses its id, and the
// first free slot gets a new id. Adding the same line twice overwrites its id.
void CTextKeys::Add(uint32_t line, std::string_view text)
{
    const size_t mask = m_slots.size() - 1;
    size_t at = std::hash<std::string_view>{}(text) & mask;
    while (m_slots[at] != 0) {
        if (Text(m_slots[at] - 1) == text) {
            m_ids[line] = m_slots[at] - 1;
            return;
        }
        at = (at + 1) & mask;
    }
    const auto id = static_cast<uint32_t>(m_ends.size());
    m_texts.append(text);
    m_ends.push_back(m_texts.size());
    m_slots[at] = id + 1;
    m_ids[line] = id;
    // With 1024 slots, the 769th distinct text triggers Grow, since 769·4 = 3076 > 3072.
    if (m_ends.size() * 4 > m_slots.size() * 3)  // at most three slots in four taken
        Grow();
}

// The hash table is freed first, because ranking needs only the texts and the ids. When RankByKeys
// declines, it has left the texts in place for RankByComparison.
std::vector<uint32_t> CTextKeys::Sorted(const QCollator& collator, CCollationKeys* keys, bool descending)
{
    m_slots.clear();
    m_slots.shrink_to_fit();
    std::vector<uint32_t> ranks;
    uint32_t rank = 0;
    if (keys == nullptr || !keys->Valid() || !RankByKeys(collator, *keys, ranks, rank))
        rank = RankByComparison(collator, ranks);

    std::vector<uint64_t> packed;
    size_t keyed = 0;
    for (const uint32_t id : m_ids)
        keyed += id != kNone ? 1 : 0;
    packed.reserve(keyed);
    for (size_t line = 0; line < m_ids.size(); ++line) {
        if (m_ids[line] == kNone)
            continue;
        // Descending maps rank r to highest − r; with ranks 0..3, rank 0 becomes 3. The line in
        // the low half keeps ties ascending.
        const uint32_t r = descending ? rank - ranks[m_ids[line]] : ranks[m_ids[line]];
        packed.push_back(static_cast<uint64_t>(r) << 32 | line);
    }
    m_ids.clear();
    m_ids.shrink_to_fit();
    return LinesOf(packed);
}

void CTextKeys::FreeTexts()
{
    m_texts.clear();
    m_texts.shrink_to_fit();
    m_ends.clear();
    m_ends.shrink_to_fit();
}

// The UTF-8 texts are freed once converted, so only the UTF-16 copy is held while sorting. The
// rank rises only where sorted neighbours compare unequal.
uint32_t CTextKeys::RankByComparison(const QCollator& collator, std::vector<uint32_t>& ranks)
{
    // The distinct texts in UTF-16, as the collator takes them.
    std::u16string texts;
    std::vector<size_t> ends;
    texts.reserve(m_texts.size());
    ends.reserve(m_ends.size());
    for (uint32_t id = 0; id < m_ends.size(); ++id) {
        const QString wide = Wide(Text(id));
        texts.append(reinterpret_cast<const char16_t*>(wide.utf16()), static_cast<size_t>(wide.size()));
        ends.push_back(texts.size());
    }
    FreeTexts();
    const auto view = [&](uint32_t id) {
        const size_t begin = id == 0 ? 0 : ends[id - 1];
        return QStringView(texts.data() + begin, static_cast<qsizetype>(ends[id] - begin));
    };
    std::vector<uint32_t> byText(ends.size());
    for (uint32_t id = 0; id < byText.size(); ++id)
        byText[id] = id;
    std::sort(byText.begin(), byText.end(),
              [&](uint32_t a, uint32_t b) { return collator.compare(view(a), view(b)) < 0; });
    ranks.assign(byText.size(), 0);
    uint32_t rank = 0;
    for (size_t i = 0; i < byText.size(); ++i) {
        if (i > 0 && collator.compare(view(byText[i - 1]), view(byText[i])) != 0)
            ++rank;
        ranks[byText[i]] = rank;
    }
    return rank;
}

// Each text's collation key is appended to one byte buffer. The check compares neighbours in id
// order, which is first-seen order, at a step of count/4096 (at least 1); for example, 10000 texts
// give step 2 and 5000 checked pairs. Any mismatch in sign or in equality returns before
// FreeTexts, leaving ranks and highest unset.
bool CTextKeys::RankByKeys(const QCollator& collator, CCollationKeys& keys, std::vector<uint32_t>& ranks,
                           uint32_t& highest)
{
    std::string bytes;
    std::vector<size_t> keyEnds;
    keyEnds.reserve(m_ends.size());
    for (uint32_t id = 0; id < m_ends.size(); ++id) {
        const QString wide = Wide(Text(id));
        keys.Append(std::u16string_view(reinterpret_cast<const char16_t*>(wide.utf16()), static_cast<size_t>(wide.size())),
                    bytes);
        keyEnds.push_back(bytes.size());
    }
    const auto key = [&](uint32_t id) {
        const size_t begin = id == 0 ? 0 : keyEnds[id - 1];
        return std::string_view(bytes).substr(begin, keyEnds[id] - begin);
    };
    // The collator has the last word: a spread of pairs of texts must compare as their keys do.
    const size_t step = std::max<size_t>(1, m_ends.size() / kCheckedPairs);
    for (uint32_t id = 1; id < m_ends.size(); id += static_cast<uint32_t>(step)) {
        const int byKey = key(id - 1).compare(key(id));
        const int order = collator.compare(Wide(Text(id - 1)), Wide(Text(id)));
        if ((byKey < 0) != (order < 0) || (byKey == 0) != (order == 0))
            return false;
    }
    FreeTexts();

    std::vector<uint32_t> byKey(keyEnds.size());
    for (uint32_t id = 0; id < byKey.size(); ++id)
        byKey[id] = id;
    // Byte order of the keys stands in for collation order here; texts with equal keys share a
    // rank.
    std::sort(byKey.begin(), byKey.end(), [&](uint32_t a, uint32_t b) { return key(a) < key(b); });
    ranks.assign(byKey.size(), 0);
    uint32_t rank = 0;
    for (size_t i = 0; i < byKey.size(); ++i) {
        if (i > 0 && key(byKey[i - 1]) != key(byKey[i]))
            ++rank;
        ranks[byKey[i]] = rank;
    }
    highest = rank;
    return true;
}
