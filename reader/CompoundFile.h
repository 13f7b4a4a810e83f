#pragma once
// A compound file (the structured storage of OLE): a header, sectors chained by the file
// allocation table, a mini stream for small streams, and a directory of storages and
// streams. Read from bytes in memory into a storage tree.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "reader/StorageTree.h"

// The 8 bytes that open a compound file.
extern const uint8_t kCompoundFileSignature[8];

// Reads the compound file data[0..size) into `root` (the root storage and all below it).
// False when the header or the directory cannot be read at all; a stream whose chain breaks,
// loops or leaves the file ends where it broke, with a line in `log`.
bool ReadCompoundFile(const uint8_t* data, size_t size, StorageNode& root, std::vector<std::string>& log);

// Where the signature first occurs in data[0..size); size when it does not.
size_t FindCompoundFileSignature(const uint8_t* data, size_t size);
