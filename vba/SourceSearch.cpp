/*
 * Locates a module's compressed source in a raw stream by trying candidate offsets from `from`
 * onward. Each byte equal to the container signature that IsContainerStart accepts has its first
 * chunk decompressed, and LooksLikeVbaSource judges that text. The first candidate that passes is
 * decompressed whole from there into the result. A budget on decompressed plus consumed bytes
 * bounds the work on streams full of false candidates.
 */
#include "vba/SourceSearch.h"

#include <string_view>

#include "vba/Decompress.h"

namespace {

// Words that open a line of VBA source; a text with one of them at a line start reads as VBA.
constexpr std::string_view kLineStarts[] = {"Attribute VB_", "Option ", "Sub ", "Function ", "Public ",
                                            "Private ", "Dim ", "Const ", "Declare ", "Type ",
                                            "Enum ", "Property ", "Global "};

constexpr uint64_t kSearchBytesPerStreamByte = 16;
// For a 10,000-byte stream the budget is 16 × 10,000 + 1,048,576 = 1,208,576 bytes.
constexpr uint64_t kSearchByteAllowance = 1u << 20;

bool StartsLine(std::string_view text, size_t at)
{
    for (const std::string_view word : kLineStarts)
        if (text.compare(at, word.size(), word) == 0)
            return true;
    return false;
}

}  // namespace

bool LooksLikeVbaSource(const uint8_t* data, size_t size)
{
    if (data == nullptr || size == 0)
        return false;
    // Any control byte other than tab, CR and LF rejects the text, so text with zero bytes, such
    // as UTF-16, never passes.
    for (size_t i = 0; i < size; ++i)
        if (data[i] < 0x20 && data[i] != '\t' && data[i] != '\r' && data[i] != '\n')
            return false;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (StartsLine(text, 0))
        return true;
    // Besides position 0, only a position just after an LF counts as a line start.
    for (size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1))
        if (StartsLine(text, at + 1))
            return true;
    return false;
}

FoundSource SearchSource(const std::vector<uint8_t>& stream, size_t from)
{
    FoundSource result;
    std::vector<uint8_t> first;
    // Each candidate costs one chunk; a stream made of candidates gets a bounded number of
    // them, a few times its own size in decompressed bytes.
    const uint64_t budget = kSearchBytesPerStreamByte * stream.size() + kSearchByteAllowance;
    uint64_t spent = 0;
    // The budget is checked before each candidate, so the last one tried may push `spent` past it.
    for (size_t at = from; at < stream.size() && spent <= budget; ++at) {
        if (stream[at] != kContainerSignature || !IsContainerStart(stream.data() + at, stream.size() - at))
            continue;
        first.clear();
        const DecompressOutcome head = DecompressFirstChunk(stream.data() + at, stream.size() - at, first);
        spent += first.size() + head.consumed;
        if (!head.problem.empty() || !LooksLikeVbaSource(first.data(), first.size()))
            continue;
        result.found = true;
        result.offset = at;
        const DecompressOutcome whole = DecompressContainer(stream.data() + at, stream.size() - at, result.bytes);
        result.complete = whole.complete;
        result.problem = whole.problem;
        return result;
    }
    // The problem is set only when the budget ran out. A search that simply finds nothing leaves
    // it empty.
    if (spent > budget)
        result.problem = "the search stopped: too many places that only look like source";
    return result;
}
