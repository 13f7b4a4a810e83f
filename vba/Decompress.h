#pragma once
// The compressed container of a VBA project's streams (the "dir" stream and each module's
// source): a signature byte 01h, then chunks of at most 4096 decompressed bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The signature byte that opens a compressed container.
constexpr uint8_t kContainerSignature = 0x01;
// The most bytes one chunk decompresses to.
constexpr size_t kChunkSize = 4096;

struct DecompressOutcome {
    bool complete = false;  // every chunk up to the end of the input decompressed cleanly
    size_t consumed = 0;    // input bytes taken, the signature byte included
    std::string problem;    // why the container ended early; empty when complete
};

// True when data[0..size) can begin a container: the signature byte and a chunk header whose
// signature bits are 011b and whose chunk lies within the input.
bool IsContainerStart(const uint8_t* data, size_t size);

// Decompresses the container data[0..size) and appends the bytes to `out`. A damaged chunk
// ends the container there: `out` keeps what came before it and the outcome says why.
DecompressOutcome DecompressContainer(const uint8_t* data, size_t size, std::vector<uint8_t>& out);

// Only the first chunk (for judging a candidate container cheaply); same rules.
DecompressOutcome DecompressFirstChunk(const uint8_t* data, size_t size, std::vector<uint8_t>& out);
