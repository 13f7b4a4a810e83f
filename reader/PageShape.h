#pragma once
// The shape of a database page as read from the file or after decoding: whether its first
// bytes look like one of the page kinds of the generation. Decoding an encoded page is
// accepted by this shape, never by the type byte alone.

#include <cstdint>

// True when the page is all zero (a page the database never used), or when it carries a
// known page type in byte 0, the page mark 1 in byte 1 and, at offset 2, a free-space word
// that fits the page (Jet 3 table-definition pages hold the letters "VC" there instead).
bool HasPageShape(const uint8_t* page, uint32_t pageSize, int generation);

// True when the page has the shape of a data page (type 1) or a table-definition page
// (type 2): the two kinds that only a database file holds.
bool HasDatabasePageShape(const uint8_t* page, uint32_t pageSize, int generation);
