/*
 * Assembles VBA project test images byte by byte. LiteralContainer wraps text in a compressed
 * container of literal tokens only, DirRecords writes a project's uncompressed record list, and
 * ModuleStream puts a source container after compiled code. VbaStorageImage combines these into a
 * storage tree whose dir stream is the compressed record list and whose module offsets point past
 * the compiled code. CompoundFileImage separately lays a dir stream and one module into a fixed
 * compound file layout.
 */
#include "tests/support/VbaImages.h"

#include <cstring>

namespace {

void Put16(Bytes& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Set32(Bytes& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
// Each record is a 16-bit id, a 32-bit body size and the body, all little-endian.
void Record(Bytes& out, uint16_t id, const Bytes& body)
{
    Put16(out, id);
    Put32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
}
void Record(Bytes& out, uint16_t id, const std::string& text) { Record(out, id, Bytes(text.begin(), text.end())); }
Bytes U16(uint16_t v)
{
    Bytes b;
    Put16(b, v);
    return b;
}
Bytes U32(uint32_t v)
{
    Bytes b;
    Put32(b, v);
    return b;
}
// Widens each character to a 16-bit unit holding its byte value, which is enough for ASCII names.
Bytes Utf16(const std::string& ascii)
{
    Bytes b;
    for (char c : ascii)
        Put16(b, static_cast<uint8_t>(c));
    return b;
}

}  // namespace

Bytes LiteralContainer(const std::string& text)
{
    Bytes out{0x01};
    // 3640 literals and their 455 flag bytes fill 4095 of the 4096 bytes a chunk's data may take.
    constexpr size_t kLiteralsPerChunk = 3640;
    // The start == 0 condition makes empty text still produce one chunk; otherwise each pass takes
    // the next 3640 characters.
    for (size_t start = 0; start < text.size() || start == 0; start += kLiteralsPerChunk) {
        const size_t count = std::min<size_t>(kLiteralsPerChunk, text.size() - start);
        Bytes data;
        for (size_t i = 0; i < count; ++i) {
            // A zero flag byte comes before each group of up to 8 literals, marking all of them as
            // literal tokens.
            if (i % 8 == 0)
                data.push_back(0x00);
            data.push_back(static_cast<uint8_t>(text[start + i]));
        }
        // The stored size counts the 2 header bytes and is reduced by 3: a full chunk of 4095 data
        // bytes gives 0xB000 | 4094 = 0xBFFE, and "abc" (4 data bytes) gives 0xB003.
        Put16(out, static_cast<uint16_t>(0xB000 | (data.size() + 2 - 3)));
        out.insert(out.end(), data.begin(), data.end());
        if (text.empty())
            break;
    }
    return out;
}

Bytes DirRecords(const std::vector<DirModuleImage>& modules, uint16_t codePage)
{
    Bytes out;
    Record(out, 0x0001, U32(1));        // SYSKIND: 32-bit Windows
    Record(out, 0x0002, U32(0x0409));   // LCID
    Record(out, 0x0014, U32(0x0409));   // LCIDINVOKE
    Record(out, 0x0003, U16(codePage)); // CODEPAGE
    Record(out, 0x0004, std::string("Proj"));
    Record(out, 0x0005, std::string());  // DOCSTRING and its UTF-16 form
    Record(out, 0x0040, Bytes());
    Record(out, 0x0006, std::string());  // HELPFILEPATH twice
    Record(out, 0x003D, std::string());
    Record(out, 0x0007, U32(0));  // HELPCONTEXT
    Record(out, 0x0008, U32(0));  // LIBFLAGS
    // VERSION: the size field says 4, six bytes follow.
    Put16(out, 0x0009);
    Put32(out, 4);
    Put32(out, 1);
    Put16(out, 2);
    Record(out, 0x000C, std::string());  // CONSTANTS and its UTF-16 form
    Record(out, 0x003C, Bytes());
    Record(out, 0x0016, std::string("stdole"));
    Record(out, 0x003E, Utf16("stdole"));
    const std::string libid = "*\\G{00020430-0000-0000-C000-000000000046}#2.0#0#stdole2.tlb#OLE Automation";
    // The reference body is the libid's 32-bit length, the libid itself, then six zero bytes.
    Bytes registered = U32(static_cast<uint32_t>(libid.size()));
    registered.insert(registered.end(), libid.begin(), libid.end());
    for (uint8_t b : {0, 0, 0, 0, 0, 0})
        registered.push_back(b);
    Record(out, 0x000D, registered);
    // The count equals modules.size(), the number of module blocks written below.
    Record(out, 0x000F, U16(static_cast<uint16_t>(modules.size())));
    Record(out, 0x0013, U16(0xFFFF));
    for (const DirModuleImage& module : modules) {
        Record(out, 0x0019, module.name);
        Record(out, 0x0047, Utf16(module.name));
        Record(out, 0x001A, module.streamName);
        Record(out, 0x0032, Utf16(module.streamName));
        Record(out, 0x001C, std::string());
        Record(out, 0x0048, Bytes());
        // This offset is where the source container starts in the module stream; VbaStorageImage
        // passes the compiled code's length.
        Record(out, 0x0031, U32(module.offset));
        Record(out, 0x001E, U32(0));
        Record(out, 0x002C, U16(0xFFFF));
        // The procedural flag picks the record id, 0x0021 or 0x0022; both bodies are empty.
        Record(out, module.procedural ? 0x0021 : 0x0022, Bytes());
        Record(out, 0x002B, Bytes());
    }
    Record(out, 0x0010, Bytes());
    return out;
}

Bytes ModuleStream(const Bytes& pcode, const std::string& source)
{
    // The compiled code comes first, so the container starts at byte pcode.size(), which is the
    // offset the dir records carry.
    Bytes out = pcode;
    const Bytes container = LiteralContainer(source);
    out.insert(out.end(), container.begin(), container.end());
    return out;
}

StorageNode VbaStorageImage(const std::vector<std::pair<std::string, std::string>>& modules, const Bytes& pcode)
{
    StorageNode storage;
    storage.name = u"VBA";
    std::vector<DirModuleImage> entries;
    for (size_t i = 0; i < modules.size(); ++i) {
        // Streams are named STREAM0, STREAM1, ... by position, so each dir entry and its stream
        // node share one name.
        const std::string stream = "STREAM" + std::to_string(i);
        entries.push_back(DirModuleImage{modules[i].first, stream, static_cast<uint32_t>(pcode.size()),
                                         modules[i].first.rfind("Form_", 0) != 0});
        StorageNode node;
        node.name = std::u16string(stream.begin(), stream.end());
        node.stream = true;
        node.bytes = ModuleStream(pcode, modules[i].second);
        storage.children.push_back(std::move(node));
    }
    StorageNode dir;
    dir.name = u"dir";
    dir.stream = true;
    const Bytes records = DirRecords(entries);
    // The dir records are copied byte for byte into a string and compressed as literals. The
    // module streams differ: their compiled code stays uncompressed ahead of the container.
    dir.bytes = LiteralContainer(std::string(records.begin(), records.end()));
    storage.children.push_back(std::move(dir));
    StorageNode compiled;
    compiled.name = u"_VBA_PROJECT";
    compiled.stream = true;
    compiled.bytes = {0xCC, 0x61, 0xFF, 0xFF, 0x00};
    storage.children.push_back(std::move(compiled));
    return storage;
}

CompoundImage CompoundFileImage(const Bytes& dir, const Bytes& module)
{
    constexpr uint32_t kEnd = 0xFFFFFFFE;
    constexpr uint32_t kFree = 0xFFFFFFFF;
    // Sizes in sectors are rounded up. A 300-byte dir needs 5 mini sectors, which is 320 bytes of
    // mini stream and fits in 1 regular sector. A 1000-byte module needs 2 sectors, so firstModule
    // is 4.
    const size_t miniSectors = (dir.size() + 63) / 64;
    const size_t miniStreamSectors = (miniSectors * 64 + 511) / 512;
    const size_t moduleSectors = (module.size() + 511) / 512;
    const uint32_t firstMini = 3;
    const uint32_t firstModule = static_cast<uint32_t>(firstMini + miniStreamSectors);

    CompoundImage image;
    image.moduleFirstSector = firstModule;
    Bytes& out = image.bytes;
    // Sector n lies at file offset 512 * (n + 1), after the 512-byte header; with the numbers
    // above the zero-filled file is 512 * 7 = 3584 bytes.
    out.assign(512 * (1 + firstModule + moduleSectors), 0);
    const uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(out.data(), signature, 8);
    out[0x18] = 0x3E;  // minor version
    out[0x1A] = 3;     // major version
    out[0x1C] = 0xFE;  // byte order FFFEh
    out[0x1D] = 0xFF;
    out[0x1E] = 9;  // 512-byte sectors
    out[0x20] = 6;  // 64-byte mini sectors
    Set32(out, 0x2C, 1);      // FAT sectors
    Set32(out, 0x30, 1);      // first directory sector
    Set32(out, 0x38, 4096);   // mini stream cutoff
    Set32(out, 0x3C, 2);      // first mini FAT sector
    Set32(out, 0x40, 1);      // mini FAT sectors
    Set32(out, 0x44, kEnd);   // no DIFAT sector
    Set32(out, 0x48, 0);
    Set32(out, 0x4C, 0);  // the FAT is sector 0
    for (size_t i = 1; i < 109; ++i)
        Set32(out, 0x4C + 4 * i, kFree);

    // FAT (sector 0 at file offset 512).
    const size_t fat = 512;
    // All 128 entries of the single FAT sector start free. The loops below then chain the mini
    // stream's sectors and then the module's, each chain ending in kEnd.
    for (size_t i = 0; i < 128; ++i)
        Set32(out, fat + 4 * i, kFree);
    Set32(out, fat + 0, 0xFFFFFFFD);  // the FAT itself
    Set32(out, fat + 4, kEnd);        // directory
    Set32(out, fat + 8, kEnd);        // mini FAT
    for (size_t i = 0; i < miniStreamSectors; ++i)
        Set32(out, fat + 4 * (firstMini + i), i + 1 < miniStreamSectors ? firstMini + static_cast<uint32_t>(i) + 1 : kEnd);
    for (size_t i = 0; i < moduleSectors; ++i)
        Set32(out, fat + 4 * (firstModule + i), i + 1 < moduleSectors ? firstModule + static_cast<uint32_t>(i) + 1 : kEnd);

    // Directory (sector 1): root, "VBA", "dir", "Module1".
    const size_t directory = 512 * 2;
    // Writes one 128-byte directory entry. Names are stored as 16-bit units from each char's byte,
    // and the length field counts bytes including the terminator, so "dir" stores 8.
    auto entry = [&](size_t index, const std::string& name, uint8_t type, uint32_t left, uint32_t right,
                     uint32_t child, uint32_t start, uint32_t size) {
        const size_t at = directory + 128 * index;
        for (size_t i = 0; i < name.size(); ++i)
            out[at + 2 * i] = static_cast<uint8_t>(name[i]);
        out[at + 0x40] = static_cast<uint8_t>(2 * (name.size() + 1));
        out[at + 0x42] = type;
        out[at + 0x43] = 1;  // black
        Set32(out, at + 0x44, left);
        Set32(out, at + 0x48, right);
        Set32(out, at + 0x4C, child);
        Set32(out, at + 0x74, start);
        Set32(out, at + 0x78, size);
    };
    // The entries form single links: the root's child is VBA (1), VBA's child is dir (2), and
    // dir's right sibling is Module1 (3). The root's start and size describe the mini stream,
    // rounded to whole mini sectors.
    entry(0, "Root Entry", 5, kFree, kFree, 1, firstMini, static_cast<uint32_t>(miniSectors * 64));
    entry(1, "VBA", 1, kFree, kFree, 2, 0, 0);
    entry(2, "dir", 2, kFree, 3, kFree, 0, static_cast<uint32_t>(dir.size()));
    entry(3, "Module1", 2, kFree, kFree, kFree, firstModule, static_cast<uint32_t>(module.size()));

    // Mini FAT (sector 2): one chain over the mini sectors.
    const size_t miniFat = 512 * 3;
    for (size_t i = 0; i < 128; ++i)
        Set32(out, miniFat + 4 * i, i + 1 < miniSectors ? static_cast<uint32_t>(i + 1) : (i + 1 == miniSectors ? kEnd : kFree));
    // The mini stream and Module1.
    std::memcpy(out.data() + 512 * (1 + firstMini), dir.data(), dir.size());
    std::memcpy(out.data() + 512 * (1 + firstModule), module.data(), module.size());
    return image;
}
