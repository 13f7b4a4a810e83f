// The name and size of the file that an OLE cell unwraps to.

#include "export/OleCellFile.h"

#include "reader/OleObject.h"
#include "reader/TextUtil.h"

namespace {

// Maps the kind of the unwrapped content to the stem of its made-up name. Pictures and
// presentations share "picture", and any kind not listed falls to "data".
const char16_t* StemOf(OleContentKind kind)
{
    switch (kind) {
    case OleContentKind::Picture:
    case OleContentKind::Presentation: return u"picture";
    case OleContentKind::Package: return u"package";
    case OleContentKind::Compound: return u"document";
    case OleContentKind::Signature: return u"file";
    default: return u"data";
    }
}

// Decimal digits in groups of three: 1234567 as "1,234,567".
std::u16string GroupedDigits(uint64_t value)
{
    const std::u16string digits = DecimalText(static_cast<long long>(value));
    std::u16string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before each digit that starts a group of three counted from the right. For
        // "1234567" (size 7) the commas fall before i = 1 and i = 4, giving "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += u',';
        out += digits[i];
    }
    return out;
}

}  // namespace

OleCellFile OleFileOf(const uint8_t* data, size_t size)
{
    OleCellFile file;
    const OleContent content = UnwrapOleObject(data, size);
    // An object that unwraps to nothing leaves the file not present, so OleFileText gives empty
    // text for it.
    if (content.kind == OleContentKind::None)
        return file;
    file.present = true;
    file.size = content.bytes.size();
    file.name = content.fileName;
    if (file.name.empty()) {
        const std::string extension = content.extension.empty() ? "bin" : content.extension;
        file.name = std::u16string(StemOf(content.kind)) + u"." + Utf8ToU16(extension);
    }
    return file;
}

std::u16string OleFileText(const OleCellFile& file)
{
    if (!file.present)
        return {};
    return file.name + u" (" + GroupedDigits(file.size) + (file.size == 1 ? u" byte)" : u" bytes)");
}
