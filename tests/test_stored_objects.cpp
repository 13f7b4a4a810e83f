// Attachment FileData and OLE Object values unwrapped to the user's files, from bytes built
// here by the layouts: the expected file is always the bytes the test put in.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "reader/AttachmentData.h"
#include "reader/OleObject.h"
#include "tests/support/StoredObjectImages.h"

namespace {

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
    // Longer than the compound file's 4096-byte cutoff, so it lies in regular sectors.
    Bytes acrobatPdf = Of("%PDF-1.5\n");
    acrobatPdf.resize(5000, 'x');
    const Bytes acrobat = AcrobatCompound(acrobatPdf);
    Bytes notPdf = acrobatPdf;
    notPdf[0] = 'X';
    const Bytes otherContents = AcrobatCompound(notPdf);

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
        {"PDF in an Acrobat document's CONTENTS stream",
         OleValue("AcroExch.Document.DC", Ole1("AcroExch.Document.DC", acrobat)), OleContentKind::Compound, "pdf",
         acrobatPdf, u""},
        {"CONTENTS that holds no PDF: the compound document",
         OleValue("Unknown.Thing", Ole1("Unknown.Thing", otherContents)), OleContentKind::Compound, "bin",
         otherContents, u""},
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
    // An Acrobat document cut two sectors short: the eight sectors of its PDF that remain, and the
    // reason.
    Bytes pdf = Of("%PDF-1.5\n");
    pdf.resize(5000, 'y');
    Bytes compound = AcrobatCompound(pdf);
    compound.resize(compound.size() - 1024);
    const OleContent cutPdf = UnwrapOleObject(compound.data(), compound.size());
    EXPECT_EQ(cutPdf.extension, "pdf");
    EXPECT_EQ(cutPdf.bytes, Bytes(pdf.begin(), pdf.begin() + 8 * 512));
    EXPECT_FALSE(cutPdf.problem.empty());
}

}  // namespace
