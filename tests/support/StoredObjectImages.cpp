// Attachment FileData and OLE Object values built byte by byte as the formats lay them out.

#include "tests/support/StoredObjectImages.h"

#include <algorithm>

#include "tests/support/VbaImages.h"

// Little-endian, low byte first; only the low 16 bits of v are kept, so 0x1C15 becomes 15 1C.
void PutU16(Bytes& b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void PutU32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void PutText(Bytes& b, const std::string& text) { b.insert(b.end(), text.begin(), text.end()); }
Bytes Of(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes AttachmentContent(const std::string& extension, const Bytes& file)
{
    Bytes content;
    // UTF-16 units with the NUL: for "pdf" this is 2*(3+1) = 8, and the header length is then 12 +
    // 8 = 20.
    const uint32_t extensionBytes = static_cast<uint32_t>(2 * (extension.size() + 1));
    PutU32(content, 12 + extensionBytes);
    PutU32(content, 1);
    PutU32(content, extensionBytes);
    for (char c : extension)
        PutU16(content, static_cast<uint8_t>(c));
    PutU16(content, 0);
    content.insert(content.end(), file.begin(), file.end());
    return content;
}

Bytes FileData(uint32_t flag, uint32_t length, const Bytes& body)
{
    Bytes value;
    PutU32(value, flag);
    // The length is written as given rather than taken from the body, so a test can make the two
    // disagree.
    PutU32(value, length);
    value.insert(value.end(), body.begin(), body.end());
    return value;
}

void PutPrefixed(Bytes& b, const std::string& text)
{
    // An empty text writes only the zero length, with no NUL byte.
    if (text.empty()) {
        PutU32(b, 0);
        return;
    }
    PutU32(b, static_cast<uint32_t>(text.size() + 1));
    PutText(b, text);
    b.push_back(0);
}

Bytes OleValue(const std::string& className, const Bytes& ole1)
{
    const std::string name = "Object";
    Bytes b;
    const uint16_t nameOffset = 16;
    // The fixed header holds 16 bytes, so the name "Object" with its NUL fills offsets 16 to 22
    // and the class starts at 23.
    const uint16_t classOffset = static_cast<uint16_t>(nameOffset + name.size() + 1);
    PutU16(b, 0x1C15);
    // The header-size word ends after the class NUL: for "Paint.Picture" it is 23 + 14 = 37.
    PutU16(b, static_cast<uint16_t>(classOffset + className.size() + 1));
    PutU32(b, 2);
    PutU16(b, static_cast<uint16_t>(name.size() + 1));
    PutU16(b, static_cast<uint16_t>(className.size() + 1));
    PutU16(b, nameOffset);
    PutU16(b, classOffset);
    PutText(b, name);
    b.push_back(0);
    PutText(b, className);
    b.push_back(0);
    b.insert(b.end(), ole1.begin(), ole1.end());
    return b;
}

Bytes Ole1(const std::string& typeName, const Bytes& data, const Bytes& presentation)
{
    Bytes b;
    PutU32(b, 0x0501);
    PutU32(b, 2);
    PutPrefixed(b, typeName);
    PutPrefixed(b, "");
    PutPrefixed(b, "");
    PutU32(b, static_cast<uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    // Without a presentation, the eight bytes written are the version 0x0501 and a zero format.
    if (presentation.empty()) {
        PutU32(b, 0x0501);
        PutU32(b, 0);
    } else {
        b.insert(b.end(), presentation.begin(), presentation.end());
    }
    return b;
}

Bytes TinyBmp()
{
    Bytes b;
    PutText(b, "BM");
    // The file header is 14 bytes and the info header 40, giving 54. Two 3-byte pixels padded to
    // an 8-byte row add 8, giving 62.
    PutU32(b, 62);
    PutU32(b, 0);
    PutU32(b, 54);
    PutU32(b, 40);
    PutU32(b, 2);
    PutU32(b, 1);
    PutU16(b, 1);
    PutU16(b, 24);
    for (int i = 0; i < 6; ++i)
        PutU32(b, 0);
    for (int i = 0; i < 8; ++i)
        b.push_back(static_cast<uint8_t>(0x10 + i));
    return b;
}

Bytes PackageData(const std::string& label, const std::string& path, const Bytes& file)
{
    Bytes b;
    PutU16(b, 2);
    PutText(b, label);
    b.push_back(0);
    PutText(b, path);
    b.push_back(0);
    PutU32(b, 0x00030000);
    const std::string temp = "C:\\TEMP\\" + label;
    // The temporary path is "C:\TEMP\" plus the label, and its length counts the NUL.
    PutU32(b, static_cast<uint32_t>(temp.size() + 1));
    PutText(b, temp);
    b.push_back(0);
    PutU32(b, static_cast<uint32_t>(file.size()));
    b.insert(b.end(), file.begin(), file.end());
    return b;
}

// Built from the test compound file by making its regular-sector stream (directory entry 3)
// the root's only child and naming it CONTENTS.
Bytes AcrobatCompound(const Bytes& pdf)
{
    CompoundImage image = CompoundFileImage(Bytes(10, 1), pdf);
    Bytes& b = image.bytes;
    const size_t root = image.directoryOffset;
    // Directory entries are 128 bytes each, so entry 3 starts at 384 bytes past the root entry.
    const size_t stream = root + 3 * 128;
    // Offset 0x4C of a directory entry is its child's entry number.
    b[root + 0x4C] = 3;
    const std::string name = "CONTENTS";
    // The 64-byte name field is cleared, then "CONTENTS" is written into it as UTF-16LE.
    std::fill(b.begin() + static_cast<std::ptrdiff_t>(stream), b.begin() + static_cast<std::ptrdiff_t>(stream + 64), 0);
    for (size_t i = 0; i < name.size(); ++i)
        b[stream + 2 * i] = static_cast<uint8_t>(name[i]);
    // The name length is in bytes and counts the NUL: 2*(8+1) = 18.
    b[stream + 0x40] = static_cast<uint8_t>(2 * (name.size() + 1));
    return b;
}
