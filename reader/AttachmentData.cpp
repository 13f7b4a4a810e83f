// Attachment FileData: the stored form of one attached file.
//
//   offset  size  field
//   0       u32   storage: 0 the content follows as is, 1 the content is a zlib stream
//   4       u32   the content's length (after inflating)
//   8       ...   the content
//
// The content:
//   0       i32   header length, counting these four bytes
//   4       u32   (format of the header; not needed)
//   8       u32   length of the extension in bytes
//   12      ...   the extension, UTF-16LE, ending with a NUL
//   header length ...  the file's bytes

#include "reader/AttachmentData.h"

#include <zlib.h>

#include <algorithm>

#include "reader/ByteCursor.h"

namespace {

constexpr uint32_t kStoredAsIs = 0;
constexpr uint32_t kZlibStream = 1;
constexpr size_t kContentHeaderFixed = 12;

// The extension's UTF-16LE units up to the first NUL.
std::u16string ExtensionText(const uint8_t* p, size_t bytes)
{
    std::u16string text;
    for (size_t i = 0; i + 1 < bytes; i += 2) {
        const char16_t unit = static_cast<char16_t>(ReadU16(p + i));
        if (unit == 0)
            break;
        text.push_back(unit);
    }
    return text;
}

// Splits the inflated content into the header's extension and the file's bytes.
void TakeContent(const std::vector<uint8_t>& content, AttachmentFile& file)
{
    CByteCursor cursor(content.data(), content.size());
    const int32_t headerLength = cursor.I32();
    cursor.U32();
    const uint32_t extensionBytes = cursor.U32();
    if (!cursor.Ok() || headerLength < static_cast<int32_t>(kContentHeaderFixed) ||
        static_cast<size_t>(headerLength) > content.size()) {
        file.problem = "the header of the attached file is damaged";
        return;
    }
    const size_t room = static_cast<size_t>(headerLength) - kContentHeaderFixed;
    file.extension = ExtensionText(content.data() + kContentHeaderFixed, std::min<size_t>(extensionBytes, room));
    file.bytes.assign(content.begin() + headerLength, content.end());
    if (extensionBytes > room)
        file.problem = "the extension runs past the header of the attached file";
}

}  // namespace

bool InflateZlib(const uint8_t* data, size_t size, size_t limit, std::vector<uint8_t>& out)
{
    out.clear();
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(std::min<size_t>(size, UINT32_MAX));
    uint8_t chunk[16384];
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = chunk;
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_NO_FLUSH);
        const size_t produced = sizeof chunk - stream.avail_out;
        if (out.size() + produced > limit) {
            status = Z_DATA_ERROR;
            break;
        }
        out.insert(out.end(), chunk, chunk + produced);
        if (status == Z_BUF_ERROR && stream.avail_in == 0)
            break;
    }
    inflateEnd(&stream);
    return status == Z_STREAM_END;
}

AttachmentFile DecodeAttachmentData(const uint8_t* data, size_t size)
{
    AttachmentFile file;
    CByteCursor cursor(data, size);
    const uint32_t storage = cursor.U32();
    const uint32_t length = cursor.U32();
    if (!cursor.Ok()) {
        file.problem = "the attachment is shorter than its 8-byte header";
        return file;
    }
    std::vector<uint8_t> content;
    std::string contentProblem;
    if (storage == kZlibStream) {
        if (!InflateZlib(cursor.Here(), cursor.Left(), length, content))
            contentProblem = "the compressed attachment is damaged";
    } else if (storage == kStoredAsIs) {
        const size_t taken = std::min<size_t>(length, cursor.Left());
        content.assign(cursor.Here(), cursor.Here() + taken);
    } else {
        file.problem = "the attachment's storage flag is unknown";
        return file;
    }
    if (contentProblem.empty() && content.size() != length)
        contentProblem = "the attachment is shorter than its stated length";
    TakeContent(content, file);
    if (file.problem.empty())
        file.problem = std::move(contentProblem);
    file.ok = file.problem.empty();
    return file;
}
