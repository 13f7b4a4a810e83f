#pragma once
// The search of a stream for a module's compressed source when the project's index does not
// say where it lies: every offset where a container can start is tried, and the first one
// that decompresses to text that reads as VBA is taken.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct FoundSource {
    bool found = false;
    size_t offset = 0;           // where the container starts in the stream
    std::vector<uint8_t> bytes;  // the decompressed source
    bool complete = false;
    std::string problem;
};

// True when the bytes read as VBA source: no control bytes but tab, CR and LF, and a line
// that VBA begins with (Attribute VB_, Option, Sub, Function, Public, Private, Dim ...).
bool LooksLikeVbaSource(const uint8_t* data, size_t size);

// Searches stream[from..) for a container whose text reads as VBA.
FoundSource SearchSource(const std::vector<uint8_t>& stream, size_t from);
