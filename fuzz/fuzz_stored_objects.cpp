// Stored-object target: the values that extract unwraps into the user's files. The first
// input byte picks the part (low two bits), the rest is its input:
//   0  UnwrapOleObject of the bytes (the OLE header, the OLE1 object, Package, presentation,
//      compound document) and SignatureExtension
//   1  DecodeAttachmentData of the bytes as a FileData value
//   2  the bytes as the content of a compressed FileData value: deflated here and given its
//      true length, so that the header behind the zlib stream is reached
//   3  InflateZlib of the bytes, with a limit taken from the first two bytes

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "reader/AttachmentData.h"
#include "reader/OleObject.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t selector = data[0] & 3;
    // A copy of exactly the input's length, so that a read past the value is a sanitizer report.
    const std::vector<uint8_t> value(data + 1, data + size);
    const uint8_t* bytes = value.empty() ? nullptr : value.data();
    const size_t length = value.size();
    switch (selector) {
    case 0: {
        const OleContent content = UnwrapOleObject(bytes, length);
        (void)SignatureExtension(bytes, length);
        // Nothing unwrapped is larger than the value, except a DIB given its 14-byte file header.
        Check(content.bytes.size() <= length + 14);
        break;
    }
    case 1: {
        const AttachmentFile file = DecodeAttachmentData(bytes, length);
        Check(file.ok == file.problem.empty());
        break;
    }
    case 2: {
        uLongf packed = compressBound(static_cast<uLong>(length));
        std::vector<uint8_t> stored(8 + packed);
        stored[0] = 1;
        for (int i = 0; i < 4; ++i)
            stored[4 + i] = static_cast<uint8_t>(length >> (8 * i));
        if (compress(stored.data() + 8, &packed, bytes == nullptr ? stored.data() : bytes,
                     static_cast<uLong>(length)) != Z_OK)
            return 0;
        stored.resize(8 + packed);
        const AttachmentFile file = DecodeAttachmentData(stored.data(), stored.size());
        Check(file.bytes.size() <= length);
        break;
    }
    default: {
        const size_t limit = length >= 2 ? (size_t{value[0]} | size_t{value[1]} << 8) * 16 : 0;
        std::vector<uint8_t> out;
        InflateZlib(bytes, length, limit, out);
        Check(out.size() <= limit);
        break;
    }
    }
    return 0;
}
