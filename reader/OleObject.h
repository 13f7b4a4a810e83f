#pragma once
// The value of an OLE Object column, unwrapped to the file that the user put in: the picture
// of a Paint object, the file of a Package, a Word or Excel document, a file with a known
// signature, or the picture that a presentation of the object keeps.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class OleContentKind : uint8_t {
    None,          // the value is empty
    Picture,       // a Paint ("PBrush") object's bitmap
    Package,       // a Package: a file with its original name
    Compound,      // a compound document (Word, Excel, PowerPoint), or the PDF an Acrobat one keeps
    Signature,     // the object's data (or the value itself) is a file with a known signature
    Presentation,  // only the object's presentation gives a picture (DIB as BMP, or a metafile)
    Raw,           // nothing known: the object's data, or the whole value
};

struct OleContent {
    OleContentKind kind = OleContentKind::None;
    std::string className;         // the OLE class ("Paint.Picture", "PBrush", "Package" ...)
    std::u16string fileName;       // a Package's original file name; empty otherwise
    std::string extension;         // bmp, png, jpg, gif, tif, pdf, doc, xls, ppt, wmf, bin
    std::vector<uint8_t> bytes;    // the file
    std::string problem;           // what was damaged; empty when the object read whole
};

OleContent UnwrapOleObject(const uint8_t* data, size_t size);

// The extension of a file with a known signature (bmp, jpg, png, gif, pdf, tif); empty when
// the bytes begin with none of them.
std::string SignatureExtension(const uint8_t* data, size_t size);
