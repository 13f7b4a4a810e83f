#pragma once
// The FileData value of an attachment (the flat table of an Attachment column): the stored
// form of one attached file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct AttachmentFile {
    bool ok = false;              // the whole file was read
    std::u16string extension;     // as the stored header names it ("txt"), without a dot
    std::vector<uint8_t> bytes;   // the file itself
    std::string problem;          // why it is not whole; empty when ok
};

// Decodes a FileData value: inflates it when it is stored compressed and takes the file's bytes
// from behind its header. A damaged value gives what it holds (possibly nothing) and a problem.
AttachmentFile DecodeAttachmentData(const uint8_t* data, size_t size);

// Inflates a zlib stream of at most `limit` output bytes into `out`; false (with `out` holding
// what came out before the fault) when the stream is damaged, cut short or longer than `limit`.
bool InflateZlib(const uint8_t* data, size_t size, size_t limit, std::vector<uint8_t>& out);
