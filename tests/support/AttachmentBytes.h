#pragma once
// The attached files of a fixture, decoded in the test by hand from the stored FileData
// layout (u32 flag, u32 inflated length, the zlib stream; inflated: an i32 header length
// counting itself, then the file), so that a test compares with bytes its code under test did
// not make.

#include <cstdint>
#include <string>
#include <vector>

class CFrameCore;

struct StoredAttachment {
    int32_t ownerKey = 0;      // the key that the owning cell holds
    std::u16string name;       // FileName
    std::vector<uint8_t> file; // the file, decoded by hand
};

// Every live row of the flat table of the attachment column `column` of the table at
// definition page `ownerPage`, in stored order, read through the core's flat-row walk.
std::vector<StoredAttachment> StoredAttachments(CFrameCore& core, int32_t ownerPage, const std::u16string& column);

// The file inside one FileData value, by the layout above; empty when it does not decode.
std::vector<uint8_t> FileOfFileData(const std::vector<uint8_t>& value);
