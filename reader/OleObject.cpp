// OLE Object values. Access wraps the object in a header of its own, then the OLE1 stream:
//
// OLE object header (Access):
//   0   u16  signature 1C15h
//   2   u16  header size: the OLE1 object begins here
//   4   i32  object type
//   8   u16  name length       10  u16  class length
//   12  u16  name offset       14  u16  class offset (from the value's start, ANSI, NUL-ended)
//
// OLE1 object (MS-OLEDS 2.2.4 EmbeddedObject, 2.2.5 LinkedObject):
//   u32 version (0501h), u32 format (1 linked, 2 embedded), class name, topic name and item
//   name as length-prefixed ANSI strings (u32 length counting the NUL, then the bytes);
//   embedded: u32 native data size, the native data;
//   linked: network name (length-prefixed), u32 reserved, u32 update option.
//   Then a presentation object: u32 version, u32 format (0 none, 5 standard), class name
//   ("METAFILEPICT", "DIB", "BITMAP"), i32 width, i32 height, u32 data size, data
//   (METAFILEPICT: 8 reserved bytes counted in the size, then a Windows metafile).
//
// Package native data: u16 2, the label and the original path (NUL-ended ANSI), u32, u32
// length and the temporary path, u32 length and the file's bytes.
//
// A compound document (MS-CFB) is the file itself for Word, Excel and PowerPoint; an Acrobat
// document keeps its PDF whole in the root storage's stream "CONTENTS".

#include "reader/OleObject.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "reader/ByteCursor.h"
#include "reader/CompoundFile.h"
#include "reader/TextUtil.h"

namespace {

constexpr uint16_t kOleHeaderSignature = 0x1C15;
constexpr size_t kOleHeaderFixed = 16;
constexpr uint32_t kOle1Version = 0x0501;
constexpr uint32_t kFormatLinked = 1;
constexpr uint32_t kFormatEmbedded = 2;
constexpr uint32_t kFormatPresentation = 5;
constexpr size_t kBmpFileHeader = 14;
constexpr size_t kMetafileReserved = 8;

bool StartsWith(const uint8_t* data, size_t size, const char* prefix, size_t length)
{
    return size >= length && std::memcmp(data, prefix, length) == 0;
}

bool ClassIs(const std::string& name, const char* prefix)
{
    const size_t length = std::strlen(prefix);
    if (name.size() < length)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// A length-prefixed ANSI string; the NUL that the length counts is dropped.
std::string PrefixedText(CByteCursor& cursor)
{
    const uint32_t length = cursor.U32();
    const uint8_t* text = cursor.Bytes(length);
    if (text == nullptr || length == 0)
        return {};
    std::string value(reinterpret_cast<const char*>(text), length);
    if (const size_t nul = value.find('\0'); nul != std::string::npos)
        value.resize(nul);
    return value;
}

// A bitmap file whose header states a size smaller than the bytes that follow ends there.
void CutBitmap(std::vector<uint8_t>& bytes)
{
    if (bytes.size() < kBmpFileHeader || bytes[0] != 'B' || bytes[1] != 'M')
        return;
    const uint32_t declared = ReadU32(bytes.data() + 2);
    if (declared >= kBmpFileHeader && declared < bytes.size())
        bytes.resize(declared);
}

std::string CompoundExtension(const std::string& className)
{
    if (ClassIs(className, "Word."))
        return "doc";
    if (ClassIs(className, "Excel."))
        return "xls";
    if (ClassIs(className, "PowerPoint."))
        return "ppt";
    return "bin";
}

// The base name of a Windows or POSIX path.
std::string BaseName(const std::string& path)
{
    const size_t slash = path.find_last_of("\\/:");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void TakePackage(const uint8_t* data, size_t size, OleContent& content)
{
    CByteCursor cursor(data, size);
    cursor.U16();
    const std::string label = cursor.ZeroEnded();
    const std::string path = cursor.ZeroEnded();
    cursor.U32();
    cursor.Skip(cursor.U32());
    const uint32_t length = cursor.U32();
    if (!cursor.Ok()) {
        content.problem = "the package's header is damaged";
        return;
    }
    const size_t taken = std::min<size_t>(length, cursor.Left());
    content.kind = OleContentKind::Package;
    content.fileName = Latin1ToU16(label.empty() ? BaseName(path) : BaseName(label));
    content.bytes.assign(cursor.Here(), cursor.Here() + taken);
    const size_t dot = content.fileName.rfind(u'.');
    content.extension = "bin";
    if (dot != std::u16string::npos && dot + 1 < content.fileName.size()) {
        std::string extension;
        AppendU16AsUtf8(extension, content.fileName.substr(dot + 1));
        content.extension = std::move(extension);
    }
    if (taken < length)
        content.problem = "the package's file is cut short";
}

// The picture of a presentation object: a DIB becomes a bitmap file, a metafile stays one.
bool TakePresentation(CByteCursor& cursor, OleContent& content)
{
    cursor.U32();
    if (cursor.U32() != kFormatPresentation)
        return false;
    const std::string className = PrefixedText(cursor);
    cursor.I32();
    cursor.I32();
    const uint32_t length = cursor.U32();
    const uint8_t* data = cursor.Bytes(length);
    if (data == nullptr)
        return false;
    if (className == "DIB" && length >= 40) {
        // A file header in front of the DIB: "BM", the file size, two reserved words and the
        // offset of the pixels (after the info header and the colour table).
        const uint32_t infoSize = ReadU32(data);
        const uint16_t bitCount = ReadU16(data + 14);
        uint32_t colours = ReadU32(data + 32);
        if (colours == 0 && bitCount <= 8)
            colours = 1u << bitCount;
        const uint64_t pixels = kBmpFileHeader + static_cast<uint64_t>(infoSize) + 4ull * colours;
        std::vector<uint8_t> file(kBmpFileHeader);
        file[0] = 'B';
        file[1] = 'M';
        WriteU32(file.data() + 2, static_cast<uint32_t>(kBmpFileHeader + length));
        WriteU32(file.data() + 10, static_cast<uint32_t>(std::min<uint64_t>(pixels, kBmpFileHeader + length)));
        file.insert(file.end(), data, data + length);
        content.bytes = std::move(file);
        content.extension = "bmp";
    } else if (className == "METAFILEPICT" && length > kMetafileReserved) {
        content.bytes.assign(data + kMetafileReserved, data + length);
        content.extension = "wmf";
    } else {
        return false;
    }
    content.kind = OleContentKind::Presentation;
    return true;
}

// The PDF that a compound document keeps in its stream "CONTENTS"; false when it holds none.
// A stream that the damaged document gives only in part is taken as far as it reads.
bool TakeCompoundPdf(const uint8_t* data, size_t size, OleContent& content)
{
    StorageNode root;
    std::vector<std::string> log;
    if (!ReadCompoundFile(data, size, root, log))
        return false;
    const StorageNode* stream = root.Child(u"CONTENTS");
    if (stream == nullptr || !stream->stream || !StartsWith(stream->bytes.data(), stream->bytes.size(), "%PDF", 4))
        return false;
    content.extension = "pdf";
    content.bytes = stream->bytes;
    if (!log.empty())
        content.problem = "the compound document is damaged (" + log.front() + ")";
    return true;
}

// Classifies the native data of an embedded object by its class and its first bytes.
bool TakeNative(const uint8_t* data, size_t size, OleContent& content)
{
    if (ClassIs(content.className, "Package")) {
        TakePackage(data, size, content);
        return content.kind == OleContentKind::Package;
    }
    if (size >= sizeof kCompoundFileSignature &&
        std::memcmp(data, kCompoundFileSignature, sizeof kCompoundFileSignature) == 0) {
        content.kind = OleContentKind::Compound;
        // A Word, Excel or PowerPoint document is the file itself; only another class's
        // document is opened to look for a PDF inside.
        content.extension = CompoundExtension(content.className);
        if (content.extension != "bin" || !TakeCompoundPdf(data, size, content))
            content.bytes.assign(data, data + size);
        return true;
    }
    if (std::string extension = SignatureExtension(data, size); !extension.empty()) {
        content.kind = ClassIs(content.className, "PBrush") ? OleContentKind::Picture : OleContentKind::Signature;
        content.extension = std::move(extension);
        content.bytes.assign(data, data + size);
        if (content.extension == "bmp")
            CutBitmap(content.bytes);
        return true;
    }
    return false;
}

void TakeRaw(const uint8_t* data, size_t size, OleContent& content)
{
    content.kind = OleContentKind::Raw;
    content.extension = "bin";
    content.bytes.assign(data, data + size);
}

// The OLE1 object that begins at `data`.
void TakeOle1(const uint8_t* data, size_t size, OleContent& content)
{
    CByteCursor cursor(data, size);
    const uint32_t version = cursor.U32();
    const uint32_t format = cursor.U32();
    const std::string className = PrefixedText(cursor);
    PrefixedText(cursor);
    PrefixedText(cursor);
    if (!cursor.Ok() || (version & 0xFFFF) != kOle1Version ||
        (format != kFormatEmbedded && format != kFormatLinked)) {
        content.problem = "the OLE1 object's header is damaged";
        TakeRaw(data, size, content);
        return;
    }
    if (!className.empty())
        content.className = className;
    const uint8_t* native = nullptr;
    size_t nativeSize = 0;
    if (format == kFormatEmbedded) {
        const uint32_t length = cursor.U32();
        nativeSize = std::min<size_t>(length, cursor.Left());
        native = cursor.Bytes(nativeSize);
        if (!cursor.Ok() || nativeSize < length)
            content.problem = "the object's data is cut short";
    } else {
        PrefixedText(cursor);
        cursor.U32();
        cursor.U32();
    }
    if (native != nullptr && TakeNative(native, nativeSize, content))
        return;
    if (cursor.Ok() && TakePresentation(cursor, content))
        return;
    if (native != nullptr && nativeSize > 0)
        TakeRaw(native, nativeSize, content);
    else
        TakeRaw(data, size, content);
}

}  // namespace

std::string SignatureExtension(const uint8_t* data, size_t size)
{
    static const struct {
        const char* bytes;
        size_t length;
        const char* extension;
    } kSignatures[] = {
        {"BM", 2, "bmp"},
        {"\xFF\xD8\xFF", 3, "jpg"},
        {"\x89PNG", 4, "png"},
        {"GIF8", 4, "gif"},
        {"%PDF", 4, "pdf"},
        {"II*\0", 4, "tif"},
        {"MM\0*", 4, "tif"},
    };
    for (const auto& signature : kSignatures)
        if (StartsWith(data, size, signature.bytes, signature.length))
            return signature.extension;
    return {};
}

OleContent UnwrapOleObject(const uint8_t* data, size_t size)
{
    OleContent content;
    if (size == 0)
        return content;
    CByteCursor cursor(data, size);
    const uint16_t signature = cursor.U16();
    const uint16_t headerSize = cursor.U16();
    if (!cursor.Ok() || signature != kOleHeaderSignature) {
        // No wrapper: the value may be a file stored as it is.
        if (!TakeNative(data, size, content))
            TakeRaw(data, size, content);
        return content;
    }
    if (headerSize < kOleHeaderFixed || headerSize > size) {
        content.problem = "the OLE object header is damaged";
        TakeRaw(data, size, content);
        return content;
    }
    cursor.I32();
    cursor.U16();
    const uint16_t classLength = cursor.U16();
    cursor.U16();
    const uint16_t classOffset = cursor.U16();
    if (classOffset >= kOleHeaderFixed && classOffset < headerSize) {
        const size_t length = std::min<size_t>(classLength, headerSize - classOffset);
        content.className.assign(reinterpret_cast<const char*>(data + classOffset), length);
        if (const size_t nul = content.className.find('\0'); nul != std::string::npos)
            content.className.resize(nul);
    }
    TakeOle1(data + headerSize, size - headerSize, content);
    return content;
}
