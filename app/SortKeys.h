#pragma once
// The keys of a sort by one column, gathered line by line in stored order, and the order of
// the lines they give. Both kinds keep little per line, so that sorting a table of millions of
// lines costs little more memory than the order itself:
// - numbers: an integer key and its line packed into eight bytes (a Byte, Integer, Long or
//   Yes/No column, whose values are all integers), else the value of each line (eight bytes)
//   beside the keyed lines (four);
// - texts: each distinct text kept once, and per line the number of its text (four bytes); the
//   distinct texts are sorted once by the collation, so equal texts cost one comparison however
//   often they occur, and the lines are then sorted by the rank of their texts, packed with the
//   line as a number key.
// Equal keys keep their stored order in either direction.

#include <QCollator>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CCollationKeys;

class CNumberKeys {
public:
    explicit CNumberKeys(size_t lineCount) : m_nLineCount(lineCount) {}

    // Stored line `line` (after every line added before) has the key `value` (not a NaN).
    void Add(uint32_t line, double value);
    size_t Count() const { return m_bPacked ? m_packed.size() : m_lines.size(); }
    // The lines added, by their keys; equal keys in stored order. Leaves the keys empty.
    std::vector<uint32_t> Sorted(bool descending);

private:
    // From packed integers to values per line, at the first key that is no 32-bit integer.
    void Unpack();

    size_t m_nLineCount = 0;
    bool m_bPacked = true;
    std::vector<uint64_t> m_packed;  // (key + 2^31) << 32 | line, while m_bPacked
    std::vector<double> m_values;    // per stored line, once unpacked
    std::vector<uint32_t> m_lines;   // the keyed lines, once unpacked
};

class CTextKeys {
public:
    explicit CTextKeys(size_t lineCount);

    // Stored line `line` holds the UTF-8 text `text`.
    void Add(uint32_t line, std::string_view text);
    size_t DistinctCount() const { return m_ends.size(); }
    // The lines added, by `collator`'s order of their texts; texts that the collator finds
    // equal ("Smith", "SMITH") tie, and ties keep stored order. The distinct texts are ordered
    // by `keys` (compact keys of the same collation) when given and valid, else by the
    // collator's comparisons. Leaves the keys empty.
    std::vector<uint32_t> Sorted(const QCollator& collator, CCollationKeys* keys, bool descending);

private:
    static constexpr uint32_t kNone = UINT32_MAX;

    std::string_view Text(uint32_t id) const;
    void Grow();
    // The rank of each distinct text in collation order by the collator's comparisons; texts
    // that compare equal share one. Fills `ranks`, returns the highest; frees the texts.
    uint32_t RankByComparison(const QCollator& collator, std::vector<uint32_t>& ranks);
    // The same by compact keys, which cost a fraction of the comparisons' time. False, with the
    // texts kept and nothing ranked, when a spread of pairs of texts shows the keys ordering
    // otherwise than the collator.
    bool RankByKeys(const QCollator& collator, CCollationKeys& keys, std::vector<uint32_t>& ranks, uint32_t& highest);
    void FreeTexts();

    std::vector<uint32_t> m_ids;  // per stored line: the number of its text, kNone when not added
    std::string m_texts;          // each distinct text once, back to back
    std::vector<size_t> m_ends;   // per distinct text: its end in m_texts
    std::vector<uint32_t> m_slots;  // open addressing: id + 1 of a text, 0 when free
};
