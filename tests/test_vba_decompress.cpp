// The compressed container of VBA streams: Microsoft's worked examples, and damaged
// containers that end early with what came before the damage.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/VbaImages.h"
#include "vba/Decompress.h"

namespace {

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

struct Worked {
    const char* name;
    Bytes compressed;
    std::string text;
};

TEST(VbaDecompress, WorkedExamplesDecompressWhole)
{
    // MS-OVBA 3.2.1 (no compression) and 3.2.2 (normal compression), bytes as published; the
    // third: one literal "a" and the copy token 0045h, which after 1 byte has a 4-bit offset
    // (0 + 1 = 1) and a 12-bit length (45h + 3 = 72): 73 "a" in all.
    const std::vector<Worked> cases = {
        {"no compression",
         {0x01, 0x19, 0xB0, 0x00, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x00, 0x69, 0x6A, 0x6B, 0x6C, 0x6D,
          0x6E, 0x6F, 0x70, 0x00, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x2E},
         "abcdefghijklmnopqrstuv."},
        {"normal compression",
         {0x01, 0x2F, 0xB0, 0x00, 0x23, 0x61, 0x61, 0x61, 0x62, 0x63, 0x64, 0x65, 0x82, 0x66, 0x00, 0x70, 0x61,
          0x67, 0x68, 0x69, 0x6A, 0x01, 0x38, 0x08, 0x61, 0x6B, 0x6C, 0x00, 0x20, 0x6D, 0x6E, 0x6F, 0x70, 0x06,
          0x71, 0x02, 0x70, 0x04, 0x00, 0x72, 0x73, 0x74, 0x75, 0x76, 0x10, 0x77, 0x78, 0x79, 0x7A, 0x00, 0x2C},
         "#aaabcdefaaaaghijaaaaaklaaamnopqaaaaaaaaaaaarstuvwxyzaaa"},
        {"one long copy", {0x01, 0x03, 0xB0, 0x02, 0x61, 0x45, 0x00}, std::string(73, 'a')},
    };
    for (const Worked& c : cases) {
        Bytes out;
        const DecompressOutcome outcome = DecompressContainer(c.compressed.data(), c.compressed.size(), out);
        EXPECT_TRUE(outcome.complete) << c.name << ": " << outcome.problem;
        EXPECT_EQ(outcome.consumed, c.compressed.size()) << c.name;
        EXPECT_EQ(Text(out), c.text) << c.name;
        EXPECT_TRUE(IsContainerStart(c.compressed.data(), c.compressed.size())) << c.name;
    }
}

TEST(VbaDecompress, RawAndLiteralChunksSpanSeveralChunks)
{
    // A raw chunk (flag bit 0, size field FFFh) holds 4096 bytes as they are.
    std::string raw(4096, 'x');
    raw[100] = 'y';
    Bytes container(3 + raw.size());
    container[0] = 0x01;
    container[1] = 0xFF;
    container[2] = 0x3F;
    std::copy(raw.begin(), raw.end(), container.begin() + 3);
    Bytes out;
    EXPECT_TRUE(DecompressContainer(container.data(), container.size(), out).complete);
    EXPECT_EQ(Text(out), raw);

    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += "Line " + std::to_string(i) + "\r\n";
    const Bytes literal = LiteralContainer(text);
    out.clear();
    EXPECT_TRUE(DecompressContainer(literal.data(), literal.size(), out).complete);
    EXPECT_EQ(Text(out), text);
}

struct Damaged {
    const char* name;
    Bytes bytes;
    std::string kept;  // what decompresses before the damage
    const char* problem;
};

TEST(VbaDecompress, DamagedContainersKeepWhatCameBefore)
{
    const Bytes normal = {0x01, 0x2F, 0xB0, 0x00, 0x23, 0x61, 0x61, 0x61, 0x62, 0x63, 0x64, 0x65, 0x82, 0x66};
    const std::vector<Damaged> cases = {
        {"no signature byte", {0x00, 0x03, 0xB0, 0x00, 0x61}, "", "signature"},
        {"header cut off", {0x01, 0x03}, "", "cut off"},
        {"header without its signature bits", {0x01, 0x03, 0x80, 0x00, 0x61, 0x62}, "", "signature"},
        // flag 01h: the first token is a copy token, before any byte of the chunk.
        {"copy token first", {0x01, 0x03, 0xB0, 0x01, 0x00, 0x00}, "", "start of a chunk"},
        // After "a" (1 byte), the token 1000h has offset 1 + 1 = 2: before the chunk.
        {"copy reaching back too far", {0x01, 0x03, 0xB0, 0x02, 0x61, 0x00, 0x10}, "a", "before its chunk"},
        // 0FFFh: length 4098 after 1 byte, past the chunk's 4096.
        {"copy past 4096 bytes", {0x01, 0x03, 0xB0, 0x02, 0x61, 0xFF, 0x0F}, "a", "4096"},
        {"copy token cut off", {0x01, 0x02, 0xB0, 0x02, 0x61, 0x45}, "a", "cut off"},
        // The worked example cut after its second flag byte's first literal.
        {"last chunk cut off", normal, "#aaabcdef", "cut off"},
    };
    for (const Damaged& c : cases) {
        Bytes out;
        const DecompressOutcome outcome = DecompressContainer(c.bytes.data(), c.bytes.size(), out);
        EXPECT_FALSE(outcome.complete) << c.name;
        EXPECT_EQ(Text(out), c.kept) << c.name;
        EXPECT_NE(outcome.problem.find(c.problem), std::string::npos) << c.name << ": " << outcome.problem;
        EXPECT_LE(outcome.consumed, c.bytes.size()) << c.name;
    }
}

}  // namespace
