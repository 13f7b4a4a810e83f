/*
 * Decodes stored attachments by hand: StoredAttachments walks the flat rows of each complex column
 * link of the table whose column matches, and uses FileOfFileData to turn each row's FileData
 * value into file bytes, stored beside the row key and FileName text.
 */
#include "tests/support/AttachmentBytes.h"

#include <zlib.h>

#include "catalog/FrameCore.h"

std::vector<uint8_t> FileOfFileData(const std::vector<uint8_t>& value)
{
    if (value.size() < 8)
        return {};
    auto u32 = [&](const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24; };
    const uint32_t flag = u32(value.data());
    std::vector<uint8_t> content;
    // Flag 1 marks a zlib stream that inflates to the length in the second u32; any other flag
    // takes the bytes after the first eight as stored.
    if (flag == 1) {
        uLongf length = u32(value.data() + 4);
        if (length > (uLongf{1} << 24))  // more than any file of the tests: a damaged length
            return {};
        content.resize(length);
        if (uncompress(content.data(), &length, value.data() + 8, static_cast<uLong>(value.size() - 8)) != Z_OK)
            return {};
        content.resize(length);
    } else {
        content.assign(value.begin() + 8, value.end());
    }
    if (content.size() < 4)
        return {};
    const uint32_t header = u32(content.data());
    if (header > content.size())
        return {};
    // The header length counts its own four bytes: with header 20 and 100 content bytes, the last
    // 80 bytes are the file.
    return std::vector<uint8_t>(content.begin() + header, content.end());
}

std::vector<StoredAttachment> StoredAttachments(CFrameCore& core, int32_t ownerPage, const std::u16string& column)
{
    std::vector<StoredAttachment> out;
    for (const ComplexColumnLink* link : ComplexColumnsOf(core.FileComplexColumns(), ownerPage)) {
        if (link->column != column)
            continue;
        const int data = FlatColumnIndex(*link, u"FileData");
        const int name = FlatColumnIndex(*link, u"FileName");
        const int wasRunning = core.IsRunning();
        // The core is marked running for the walk and gets its earlier state back afterwards.
        core.SetRunning(1);
        core.WalkFlatRows(*link, [&](int32_t key, std::vector<DataValue>& values) {
            StoredAttachment stored;
            stored.ownerKey = key;
            stored.name = values[static_cast<size_t>(name)].text;
            stored.file = FileOfFileData(values[static_cast<size_t>(data)].bytes);
            out.push_back(std::move(stored));
            return true;
        });
        core.SetRunning(wasRunning);
    }
    return out;
}
