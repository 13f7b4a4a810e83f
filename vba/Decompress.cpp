// The compressed container:
//
//   container  01h, chunk, chunk, ...            (to the end of the input)
//   chunk      header (2 bytes, little-endian), then the chunk's data
//     header   bits 0-11: chunk size - 3 (the whole chunk, header included)
//              bits 12-14: 011b; bit 15: 1 compressed, 0 raw (4096 bytes as they are)
//   data       token sequences: a flag byte, then 8 tokens, bit i of the flag for token i:
//              0 a literal byte, 1 a copy token (2 bytes, little-endian) that repeats
//              `length` bytes from `offset` bytes back in the chunk's decompressed bytes.
//     copy     the split between offset (high bits) and length (low bits) depends on how
//              far the chunk has come: with d bytes decompressed in this chunk, the offset
//              takes max(ceil(log2 d), 4) bits; offset = high + 1, length = low + 3.
//
// Every token is checked against the chunk (its input bytes, the 4096 bytes it decompresses
// to, an offset that reaches no further back than the chunk's first byte).

#include "vba/Decompress.h"

#include <algorithm>

namespace {

constexpr size_t kChunkHeaderSize = 2;

struct ChunkHeader {
    size_t size = 0;  // the whole chunk, header included
    bool compressed = false;
    bool valid = false;
};

ChunkHeader ReadChunkHeader(const uint8_t* at)
{
    const uint16_t word = static_cast<uint16_t>(at[0] | (at[1] << 8));
    ChunkHeader header;
    header.size = static_cast<size_t>(word & 0x0FFF) + 3;
    header.compressed = (word & 0x8000) != 0;
    header.valid = ((word >> 12) & 0x7) == 0x3;
    return header;
}

// The bits of a copy token that hold the offset, after `done` bytes of the chunk.
unsigned OffsetBits(size_t done)
{
    unsigned bits = 4;
    while (bits < 12 && (size_t{1} << bits) < done)
        ++bits;
    return bits;
}

// Decompresses one chunk's data data[0..size) onto `out`; empty on success, else the problem.
std::string DecompressTokens(const uint8_t* data, size_t size, std::vector<uint8_t>& out)
{
    const size_t chunkStart = out.size();
    size_t pos = 0;
    while (pos < size) {
        const uint8_t flags = data[pos++];
        for (int bit = 0; bit < 8 && pos < size; ++bit) {
            const size_t done = out.size() - chunkStart;
            if (((flags >> bit) & 1) == 0) {
                if (done >= kChunkSize)
                    return "a chunk decompresses to more than 4096 bytes";
                out.push_back(data[pos++]);
                continue;
            }
            if (pos + 2 > size)
                return "a copy token is cut off";
            const uint16_t token = static_cast<uint16_t>(data[pos] | (data[pos + 1] << 8));
            pos += 2;
            if (done == 0)
                return "a copy token at the start of a chunk";
            const unsigned bits = OffsetBits(done);
            const size_t length = static_cast<size_t>(token & (0xFFFFu >> bits)) + 3;
            const size_t offset = static_cast<size_t>(token >> (16 - bits)) + 1;
            if (offset > done)
                return "a copy token reaches before its chunk";
            if (done + length > kChunkSize)
                return "a chunk decompresses to more than 4096 bytes";
            // Byte by byte: the source may overlap the bytes being written.
            const size_t from = out.size() - offset;
            for (size_t i = 0; i < length; ++i)
                out.push_back(out[from + i]);
        }
    }
    return {};
}

DecompressOutcome Decompress(const uint8_t* data, size_t size, std::vector<uint8_t>& out, size_t chunkLimit)
{
    DecompressOutcome outcome;
    if (data == nullptr || size == 0 || data[0] != kContainerSignature) {
        outcome.problem = "no container signature";
        return outcome;
    }
    size_t pos = 1;
    for (size_t chunks = 0; pos < size && chunks < chunkLimit; ++chunks) {
        if (size - pos < kChunkHeaderSize) {
            outcome.consumed = pos;
            outcome.problem = "a chunk header is cut off";
            return outcome;
        }
        const ChunkHeader header = ReadChunkHeader(data + pos);
        if (!header.valid) {
            outcome.consumed = pos;
            outcome.problem = "a chunk header without its signature";
            return outcome;
        }
        const size_t available = std::min(header.size, size - pos);
        const uint8_t* body = data + pos + kChunkHeaderSize;
        const size_t bodySize = available - kChunkHeaderSize;
        if (header.compressed) {
            outcome.problem = DecompressTokens(body, bodySize, out);
        } else {
            // A raw chunk holds 4096 bytes as they are.
            const size_t count = std::min(bodySize, kChunkSize);
            out.insert(out.end(), body, body + count);
            if (header.size != kChunkSize + kChunkHeaderSize)
                outcome.problem = "a raw chunk of the wrong size";
        }
        pos += available;
        if (outcome.problem.empty() && available < header.size)
            outcome.problem = "the last chunk is cut off";
        if (!outcome.problem.empty()) {
            outcome.consumed = pos;
            return outcome;
        }
    }
    outcome.consumed = pos;
    outcome.complete = true;
    return outcome;
}

}  // namespace

bool IsContainerStart(const uint8_t* data, size_t size)
{
    if (data == nullptr || size < 1 + kChunkHeaderSize || data[0] != kContainerSignature)
        return false;
    const ChunkHeader header = ReadChunkHeader(data + 1);
    return header.valid && header.size <= size - 1;
}

DecompressOutcome DecompressContainer(const uint8_t* data, size_t size, std::vector<uint8_t>& out)
{
    return Decompress(data, size, out, SIZE_MAX);
}

DecompressOutcome DecompressFirstChunk(const uint8_t* data, size_t size, std::vector<uint8_t>& out)
{
    return Decompress(data, size, out, 1);
}
