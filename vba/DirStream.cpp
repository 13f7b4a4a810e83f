// The "dir" stream's records: each is an id (2 bytes), a size (4 bytes) and that many bytes,
// all little-endian, except PROJECTVERSION (0009h), whose size field says 4 and which holds
// 6 bytes after it (a 4-byte major and a 2-byte minor version).
//
//   project   SYSKIND 0001h, COMPATVERSION 004Ah (optional), LCID 0002h, LCIDINVOKE 0014h,
//             CODEPAGE 0003h (2 bytes), NAME 0004h, DOCSTRING 0005h/0040h, HELPFILEPATH
//             0006h/003Dh, HELPCONTEXT 0007h, LIBFLAGS 0008h, VERSION 0009h, CONSTANTS
//             000Ch/003Ch
//   reference NAME 0016h/003Eh (the name and its UTF-16 form), then one of REGISTERED 000Dh,
//             PROJECT 000Eh, CONTROL 002Fh (whose own name record 0016h/003Eh and its
//             extended part 0030h follow) or ORIGINAL 0033h (a CONTROL follows)
//   modules   MODULES 000Fh (the count), COOKIE 0013h, then per module: NAME 0019h,
//             NAMEUNICODE 0047h, STREAMNAME 001Ah/0032h, DOCSTRING 001Ch/0048h, OFFSET 0031h
//             (4 bytes), HELPCONTEXT 001Eh, COOKIE 002Ch, TYPE 0021h or 0022h, READONLY 0025h,
//             PRIVATE 0028h, terminator 002Bh
//   end       0010h

#include "vba/DirStream.h"

namespace {

constexpr uint16_t kSysKind = 0x0001;
constexpr uint16_t kCodePage = 0x0003;
constexpr uint16_t kProjectName = 0x0004;
constexpr uint16_t kProjectVersion = 0x0009;
constexpr uint16_t kReferenceRegistered = 0x000D;
constexpr uint16_t kReferenceProject = 0x000E;
constexpr uint16_t kModuleCount = 0x000F;
constexpr uint16_t kDirEnd = 0x0010;
constexpr uint16_t kReferenceName = 0x0016;
constexpr uint16_t kModuleName = 0x0019;
constexpr uint16_t kModuleStreamName = 0x001A;
constexpr uint16_t kModuleProcedural = 0x0021;
constexpr uint16_t kModuleClass = 0x0022;
constexpr uint16_t kModuleEnd = 0x002B;
constexpr uint16_t kReferenceControl = 0x002F;
constexpr uint16_t kModuleOffset = 0x0031;
constexpr uint16_t kModuleStreamNameUnicode = 0x0032;
constexpr uint16_t kReferenceNameUnicode = 0x003E;
constexpr uint16_t kModuleNameUnicode = 0x0047;

// PROJECTVERSION's bytes after its size field.
constexpr size_t kProjectVersionBytes = 6;

uint16_t U16At(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }
uint32_t U32At(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) | (static_cast<uint32_t>(at[2]) << 16) |
           (static_cast<uint32_t>(at[3]) << 24);
}

std::u16string Utf16Le(const uint8_t* at, size_t size)
{
    std::u16string text;
    for (size_t i = 0; i + 1 < size; i += 2)
        text.push_back(static_cast<char16_t>(U16At(at + i)));
    return text;
}

// A library identifier that leads the record's data with its own 4-byte length.
std::string SizedText(const uint8_t* at, size_t size)
{
    if (size < 4)
        return {};
    const uint32_t length = U32At(at);
    if (length > size - 4)
        return {};
    return std::string(reinterpret_cast<const char*>(at + 4), length);
}

}  // namespace

DirInfo ParseDirStream(const uint8_t* data, size_t size)
{
    DirInfo info;
    size_t pos = 0;
    uint16_t previous = 0;
    DirModule* module = nullptr;
    while (true) {
        if (size - pos < 6) {
            info.problem = pos == size ? "the records end without their terminator" : "a record header is cut off";
            break;
        }
        const uint16_t id = U16At(data + pos);
        const uint32_t declared = U32At(data + pos + 2);
        const size_t length = id == kProjectVersion ? kProjectVersionBytes : declared;
        if (length > size - pos - 6) {
            info.problem = "record " + std::to_string(id) + " runs past the end of the stream";
            break;
        }
        const uint8_t* body = data + pos + 6;
        pos += 6 + length;
        if (id == kDirEnd) {
            info.complete = true;
            break;
        }
        const std::string text(reinterpret_cast<const char*>(body), length);
        switch (id) {
        case kSysKind:
            break;
        case kCodePage:
            if (length >= 2) {
                info.codePage = U16At(body);
                info.codePageFound = true;
            }
            break;
        case kProjectName:
            info.projectName = text;
            break;
        case kReferenceName:
            // The name record inside a control reference repeats the reference's name.
            if (previous != kReferenceControl)
                info.references.push_back(DirReference{text, {}, {}});
            break;
        case kReferenceNameUnicode:
            if (!info.references.empty() && info.references.back().nameUnicode.empty())
                info.references.back().nameUnicode = Utf16Le(body, length);
            break;
        case kReferenceRegistered:
        case kReferenceProject:
            if (!info.references.empty() && info.references.back().libid.empty())
                info.references.back().libid = SizedText(body, length);
            break;
        case kModuleCount:
            if (length >= 2)
                info.declaredModules = U16At(body);
            break;
        case kModuleName:
            info.modules.push_back(DirModule{});
            module = &info.modules.back();
            module->name = text;
            break;
        case kModuleNameUnicode:
            if (module != nullptr)
                module->nameUnicode = Utf16Le(body, length);
            break;
        case kModuleStreamName:
            if (module != nullptr)
                module->streamName = text;
            break;
        case kModuleStreamNameUnicode:
            if (module != nullptr)
                module->streamNameUnicode = Utf16Le(body, length);
            break;
        case kModuleOffset:
            if (module != nullptr && length >= 4) {
                module->sourceOffset = U32At(body);
                module->offsetKnown = true;
            }
            break;
        case kModuleProcedural:
        case kModuleClass:
            if (module != nullptr)
                module->type = id == kModuleProcedural ? DirModuleType::Procedural : DirModuleType::Class;
            break;
        case kModuleEnd:
            module = nullptr;
            break;
        default:
            break;
        }
        previous = id;
    }
    return info;
}
