#pragma once
// Telling the page format of a file from its pages alone, for a file whose header (page 0)
// is lost: the page size at which the pages have the shapes of their kinds.

#include "reader/ReadOnlyFile.h"

// 4 when the file's pages are Jet 4 pages (4096 bytes, also those of every ACE version), 3
// when they are Jet 3 pages (2048 bytes), 0 when neither page size gives them their shapes.
// Reads page 2 and a sample of the first pages at each size, nothing of page 0, and takes
// the pages as stored (the key of an encoded file is in the header).
int GenerationFromPages(const CReadOnlyFile& file);
