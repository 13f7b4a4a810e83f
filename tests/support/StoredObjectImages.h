#pragma once
// Attachment FileData and OLE Object values for the tests, built byte by byte as the formats
// lay them out: the expected file is always the bytes the test put in.

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

void PutU16(Bytes& b, uint32_t v);
void PutU32(Bytes& b, uint32_t v);
void PutText(Bytes& b, const std::string& text);
Bytes Of(const std::string& text);

// The content of a FileData value: header (length, format word, extension byte length, the
// extension in UTF-16LE with its NUL), then the file.
Bytes AttachmentContent(const std::string& extension, const Bytes& file);
// A FileData value: u32 storage flag (0 as is, 1 zlib), u32 content length, then `body`.
Bytes FileData(uint32_t flag, uint32_t length, const Bytes& body);

// A length-prefixed ANSI string of the OLE1 stream (u32 length counting the NUL; 0 for none).
void PutPrefixed(Bytes& b, const std::string& text);
// Access's OLE object header (signature, header size, object type, name and class lengths and
// offsets, then the name and the class), followed by `ole1`.
Bytes OleValue(const std::string& className, const Bytes& ole1);
// An embedded OLE1 object: version, format 2, the type name, empty topic and item, the data,
// then `presentation` (or the 8 bytes of "no presentation").
Bytes Ole1(const std::string& typeName, const Bytes& data, const Bytes& presentation = {});
// A 2x1 24-bit bitmap: file header (BM, size 62, reserved, pixel offset 54), info header, pixels.
Bytes TinyBmp();
// A Package's native data: the label, the original path, the temporary path, the file.
Bytes PackageData(const std::string& label, const std::string& path, const Bytes& file);
// An embedded Acrobat document: a compound file whose root storage holds the stream
// "CONTENTS" with the PDF.
Bytes AcrobatCompound(const Bytes& pdf);
