#pragma once
// Pieces that the Jet 4 and Jet 3 table-definition parsers share: assembling the chain of
// definition pages into one buffer, bounded reads inside that buffer, and finishing names.

#include <cstdint>
#include <string>
#include <vector>

#include "reader/MdbParent.h"

// Reads the definition that begins on `page` and every continuation page of its chain into
// `out`: the whole first page, then bytes 8 and up of each continuation page, in chain
// order. The chain is walked twice (count, then copy) so that `out` is allocated once with
// exactly the needed size. A chain that loops is cut by remembering every next-page pointer
// taken; an unreadable page ends it. False when the first page cannot be read or the
// buffer cannot be allocated.
bool AssembleDefinition(MdbParent& reader, int32_t page, std::vector<uint8_t>& out);

// The page that the definition page `page` names as its continuation (offset 4); 0 when it
// names none or cannot be read.
uint32_t DefinitionNextPage(MdbParent& reader, int32_t page);

// Reads inside an assembled definition: bytes at or beyond its end count as zero, so a
// record that would run past the end is cut there.
inline uint8_t DefU8(const std::vector<uint8_t>& def, int64_t pos)
{
    return pos >= 0 && static_cast<uint64_t>(pos) < def.size() ? def[static_cast<size_t>(pos)] : 0;
}
inline uint16_t DefU16(const std::vector<uint8_t>& def, int64_t pos)
{
    return static_cast<uint16_t>(DefU8(def, pos) | (DefU8(def, pos + 1) << 8));
}
inline uint32_t DefU32(const std::vector<uint8_t>& def, int64_t pos)
{
    return static_cast<uint32_t>(DefU16(def, pos)) | (static_cast<uint32_t>(DefU16(def, pos + 2)) << 16);
}
// Copies `count` bytes at `pos` into `dest`, zero beyond the end of the definition.
void DefCopy(const std::vector<uint8_t>& def, int64_t pos, uint8_t* dest, size_t count);

// UTF-16LE text of the `byteCount` bytes at `pos`, up to its first zero character.
std::u16string DefUtf16Text(const std::vector<uint8_t>& def, int64_t pos, int64_t byteCount);
// Single-byte text of the `count` bytes at `pos`, one character per byte, up to the first
// zero byte.
std::u16string DefByteText(const std::vector<uint8_t>& def, int64_t pos, int64_t count);

// Removes white space at both ends: the ASCII white space (blank, tab, LF, VT, FF, CR) and
// the no-break space U+00A0 and the ideographic space U+3000, which a name typed in another
// script can carry. (The listings' TrimAsciiSpace strips the ASCII ones only.)
std::u16string TrimUnicodeSpace(const std::u16string& text);

// True when a name is clean text: no control character (below 20h, 7Fh to 9Fh), no
// unpaired surrogate, no U+FFFD and no private-use character. Letters of any script pass.
bool IsCleanNameText(const std::u16string& text);

// The name under which a column is shown: the stored name without forbidden characters and
// surrounding blanks; "Column_" + number when that leaves nothing or when the name is not
// clean text (then `substituted` is set).
std::u16string FinishColumnName(MdbParent& reader, const std::u16string& stored, int number, bool& substituted);

// The names of an index's columns: the map lists column numbers, ending at FFFFh; a number
// that no column of the table has is passed over. `anyFixed` is set when one of the listed
// columns is a fixed-length column.
std::vector<std::u16string> IndexColumnNames(const std::vector<ColumnDef>& columns,
                                             const std::vector<std::pair<uint16_t, uint8_t>>& map, bool& anyFixed);

// One column name record: the stored text, the record's size in the definition and the
// stored length field.
struct NameRecord {
    std::u16string text;
    int64_t size = 0;
    uint16_t length = 0;
};
using NameRecordReader = NameRecord (*)(const std::vector<uint8_t>& def, int64_t pos);

// Reads `columnCount` column entries of `entrySize` bytes starting at `pos`, each with its
// name record (the names follow all entries, in entry order), into `columns`. On return
// `pos` is the position after the last name record. False when an entry, or the position of
// its name, reaches the file length; the columns read so far stay in the list.
bool ReadColumnEntries(MdbParent& reader, const std::vector<uint8_t>& def, int64_t columnCount, int64_t entrySize,
                       NameRecordReader readName, int64_t& pos, std::vector<ColumnDef>& columns);
