// Attachment FileData and OLE Object values unwrapped to the user's files, from bytes built
// here by the layouts: the expected file is always the bytes the test put in.

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "reader/AttachmentData.h"
#include "reader/OleObject.h"

namespace {

using Bytes = std::vector<uint8_t>;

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

// The content of a FileData value: header (length, format word, extension byte length, the
// extension in UTF-16LE with its NUL), then the file.
Bytes AttachmentContent(const std::string& extension, const Bytes& file)
{
    Bytes content;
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
    PutU32(value, length);
    value.insert(value.end(), body.begin(), body.end());
    return value;
}

Bytes Deflate(const Bytes& data)
{
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    Bytes out(size);
    EXPECT_EQ(compress(out.data(), &size, data.data(), static_cast<uLong>(data.size())), Z_OK);
    out.resize(size);
    return out;
}

TEST(AttachmentData, StoredAndCompressedFilesComeOutWithTheirExtension)
{
    const Bytes file = Of("this is the attached file\n");
    const Bytes content = AttachmentContent("txt", file);
    for (const uint32_t flag : {0u, 1u}) {
        const Bytes value =
            FileData(flag, static_cast<uint32_t>(content.size()), flag == 1 ? Deflate(content) : content);
        const AttachmentFile decoded = DecodeAttachmentData(value.data(), value.size());
        EXPECT_TRUE(decoded.ok) << "flag " << flag << ": " << decoded.problem;
        EXPECT_EQ(decoded.extension, u"txt") << "flag " << flag;
        EXPECT_EQ(decoded.bytes, file) << "flag " << flag;
    }
}

TEST(AttachmentData, DamagedValuesGiveWhatTheyHoldAndAReason)
{
    const Bytes file = Of("0123456789");
    const Bytes content = AttachmentContent("bin", file);
    const Bytes deflated = Deflate(content);
    Bytes badZlib = deflated;
    badZlib[badZlib.size() / 2] ^= 0xFF;
    Bytes hugeHeader = content;
    hugeHeader[0] = 0xFF;  // header length past the content
    const struct {
        const char* name;
        Bytes value;
    } cases[] = {
        {"shorter than the 8-byte header", Bytes{1, 0, 0}},
        {"unknown storage flag", FileData(7, 10, content)},
        {"bad zlib stream", FileData(1, static_cast<uint32_t>(content.size()), badZlib)},
        {"zlib cut short", FileData(1, static_cast<uint32_t>(content.size()),
                                    Bytes(deflated.begin(), deflated.begin() + 6))},
        {"inflates past its stated length", FileData(1, 5, deflated)},
        {"stored length past the end", FileData(0, 5000, content)},
        {"header length past the content", FileData(0, static_cast<uint32_t>(content.size()), hugeHeader)},
        {"extension length past the header",
         FileData(0, static_cast<uint32_t>(content.size()), [&] {
             Bytes b = content;
             b[8] = 0xF0;
             return b;
         }())},
    };
    for (const auto& c : cases) {
        const AttachmentFile decoded = DecodeAttachmentData(c.value.data(), c.value.size());
        EXPECT_FALSE(decoded.ok) << c.name;
        EXPECT_FALSE(decoded.problem.empty()) << c.name;
        EXPECT_LE(decoded.bytes.size(), file.size()) << c.name;
    }
    // A stored file cut short keeps the bytes it has.
    const Bytes cut = FileData(0, static_cast<uint32_t>(content.size()), Bytes(content.begin(), content.end() - 4));
    EXPECT_EQ(DecodeAttachmentData(cut.data(), cut.size()).bytes, Bytes(file.begin(), file.end() - 4));
}

// ---- OLE objects ----

void PutPrefixed(Bytes& b, const std::string& text)
{
    if (text.empty()) {
        PutU32(b, 0);
        return;
    }
    PutU32(b, static_cast<uint32_t>(text.size() + 1));
    PutText(b, text);
    b.push_back(0);
}

// Access's OLE object header (signature, header size, object type, name and class lengths and
// offsets, then the name and the class), followed by `ole1`.
Bytes OleValue(const std::string& className, const Bytes& ole1)
{
    const std::string name = "Object";
    Bytes b;
    const uint16_t nameOffset = 16;
    const uint16_t classOffset = static_cast<uint16_t>(nameOffset + name.size() + 1);
    PutU16(b, 0x1C15);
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

// An embedded OLE1 object: version, format 2, the type name, empty topic and item, the data,
// then `presentation` (or the 8 bytes of "no presentation").
Bytes Ole1(const std::string& typeName, const Bytes& data, const Bytes& presentation = {})
{
    Bytes b;
    PutU32(b, 0x0501);
    PutU32(b, 2);
    PutPrefixed(b, typeName);
    PutPrefixed(b, "");
    PutPrefixed(b, "");
    PutU32(b, static_cast<uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    if (presentation.empty()) {
        PutU32(b, 0x0501);
        PutU32(b, 0);
    } else {
        b.insert(b.end(), presentation.begin(), presentation.end());
    }
    return b;
}

// A 2x1 24-bit bitmap: file header (BM, size, reserved, pixel offset 54), info header, pixels.
Bytes TinyBmp()
{
    Bytes b;
    PutText(b, "BM");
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
    PutU32(b, static_cast<uint32_t>(temp.size() + 1));
    PutText(b, temp);
    b.push_back(0);
    PutU32(b, static_cast<uint32_t>(file.size()));
    b.insert(b.end(), file.begin(), file.end());
    return b;
}

TEST(OleObject, ObjectsUnwrapToTheFileInside)
{
    const Bytes bmp = TinyBmp();
    Bytes paddedBmp = bmp;
    paddedBmp.insert(paddedBmp.end(), 30, 0xEE);  // Paint keeps slack behind the declared size
    const Bytes report = Of("%PDF-1.4 the report");
    Bytes compound = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    compound.resize(512, 0x00);
    const Bytes unknown = Of("opaque native data");
    const Bytes png = Of("\x89PNG\r\n\x1A\n-rest");

    // A DIB presentation: the bitmap less its 14-byte file header; the test builds the file
    // header the unwrapping must put back (BM, size 62, pixels at 54).
    Bytes dibPresentation;
    PutU32(dibPresentation, 0x0501);
    PutU32(dibPresentation, 5);
    PutPrefixed(dibPresentation, "DIB");
    PutU32(dibPresentation, 2);
    PutU32(dibPresentation, 1);
    PutU32(dibPresentation, static_cast<uint32_t>(bmp.size() - 14));
    dibPresentation.insert(dibPresentation.end(), bmp.begin() + 14, bmp.end());

    const struct {
        const char* name;
        Bytes value;
        OleContentKind kind;
        std::string extension;
        Bytes file;
        std::u16string fileName;
    } cases[] = {
        {"Paint picture cut to its declared size", OleValue("Paint.Picture", Ole1("PBrush", paddedBmp)),
         OleContentKind::Picture, "bmp", bmp, u""},
        {"package with its file name", OleValue("Package", Ole1("Package", PackageData("notes.txt", "C:\\Users\\a\\notes.txt", Of("hello")))),
         OleContentKind::Package, "txt", Of("hello"), u"notes.txt"},
        {"Word compound document", OleValue("Word.Document.8", Ole1("Word.Document.8", compound)),
         OleContentKind::Compound, "doc", compound, u""},
        {"PDF by its signature", OleValue("AcroExch.Document.7", Ole1("AcroExch.Document.7", report)),
         OleContentKind::Signature, "pdf", report, u""},
        {"picture from the DIB presentation", OleValue("Unknown.Thing", Ole1("Unknown.Thing", unknown, dibPresentation)),
         OleContentKind::Presentation, "bmp", bmp, u""},
        {"unknown data as .bin", OleValue("Unknown.Thing", Ole1("Unknown.Thing", unknown)), OleContentKind::Raw,
         "bin", unknown, u""},
        {"a PNG stored without a wrapper", png, OleContentKind::Signature, "png", png, u""},
    };
    for (const auto& c : cases) {
        const OleContent content = UnwrapOleObject(c.value.data(), c.value.size());
        EXPECT_EQ(content.kind, c.kind) << c.name;
        EXPECT_EQ(content.extension, c.extension) << c.name;
        EXPECT_EQ(content.bytes, c.file) << c.name;
        EXPECT_EQ(content.fileName, c.fileName) << c.name;
        EXPECT_TRUE(content.problem.empty()) << c.name << ": " << content.problem;
    }
}

TEST(OleObject, DamagedObjectsNeverReadPastTheValue)
{
    const Bytes whole = OleValue("Paint.Picture", Ole1("PBrush", TinyBmp()));
    // Every cut of the value: a result, never a read outside it (the sanitizer build checks).
    for (size_t size = 0; size < whole.size(); ++size) {
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        const OleContent content = UnwrapOleObject(cut.data(), cut.size());
        EXPECT_LE(content.bytes.size(), size) << "cut at " << size;
    }
    // Cut inside the bitmap: what there is, and the reason.
    const Bytes cut(whole.begin(), whole.end() - 10);
    const OleContent content = UnwrapOleObject(cut.data(), cut.size());
    EXPECT_FALSE(content.problem.empty());
    EXPECT_EQ(content.kind, OleContentKind::Picture);
    // A header size past the value: the whole value, as .bin.
    Bytes badHeader = whole;
    badHeader[2] = 0xFF;
    badHeader[3] = 0xFF;
    const OleContent raw = UnwrapOleObject(badHeader.data(), badHeader.size());
    EXPECT_EQ(raw.kind, OleContentKind::Raw);
    EXPECT_EQ(raw.bytes, badHeader);
    EXPECT_FALSE(raw.problem.empty());
}

}  // namespace
