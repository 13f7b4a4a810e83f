#pragma once
// An OLE Object cell told by the file it holds: the unwrapped file's name and size, as
// `pagelens-cli records --ole file` writes it instead of the stored bytes.

#include <cstddef>
#include <cstdint>
#include <string>

struct OleCellFile {
    bool present = false;  // the cell holds an object
    std::u16string name;   // a package's own file name, else a name after the content's kind
    uint64_t size = 0;     // the unwrapped file's bytes
};

// The file of a stored OLE object: a package keeps its file name ("package.EXT" when it has
// none); a Paint picture or a presentation is "picture.EXT", a compound document
// "document.EXT", a file found by its signature "file.EXT", anything else "data.bin".
OleCellFile OleFileOf(const uint8_t* data, size_t size);

// "NAME (1,234 bytes)"; empty for a cell without an object.
std::u16string OleFileText(const OleCellFile& file);
