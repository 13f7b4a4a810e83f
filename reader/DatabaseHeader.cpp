// The database header (page 0):
//
//   0..3     00 01 00 00
//   4..19    "Standard Jet DB\0" (Jet 3, Jet 4) or "Standard ACE DB\0" (Access 2007 on)
//   20       version: 0 Jet 3 (2048-byte pages), 1 Jet 4, 2..6 ACE 12, 14, 15, 16, 17
//            (4096-byte pages)
//   24..151  masked with a fixed RC4 keystream; unmasked it holds, among other fields,
//            the code page of the file's text (u16 at 60) and the page key (u32 at 62;
//            0 in a plain file, so a plain file stores the keystream itself there)
//
// An encrypted file keeps its header readable and stores every other page as ciphertext:
// no page coding gives page 2, the object catalog, the shape of a table definition, and
// the pages show nearly no zero bytes, while every real page holds some.

#include "reader/DatabaseHeader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "reader/ByteOrder.h"
#include "reader/PageCoding.h"
#include "reader/PageShape.h"
#include "reader/Rc4.h"

namespace {

constexpr uint32_t HEADER_MASK_KEY = 0x6B39DAC7u;
constexpr size_t kMaskedStart = 24;
constexpr size_t kMaskedLength = 128;
constexpr size_t kCodePageAt = 60;
constexpr int kSampledPages = 16;

const PageCoding kCodings[] = {PageCoding::Plain, PageCoding::FirstKey, PageCoding::SecondKey};

// Reads page `page` of `size` bytes at `base`; short or failed reads leave zeros.
std::vector<uint8_t> ReadRawPage(const CReadOnlyFile& file, uint64_t base, uint32_t size, uint64_t page)
{
    std::vector<uint8_t> bytes(size, 0);
    file.ReadAt(base + page * size, bytes.data(), size);
    return bytes;
}

// The page under `coding`, or null coding results for a plain file.
std::vector<uint8_t> Coded(const std::vector<uint8_t>& raw, PageCoding coding, uint32_t storedKey, uint64_t page)
{
    std::vector<uint8_t> out = raw;
    ApplyPageCoding(coding, storedKey, static_cast<int64_t>(page), out.data(), static_cast<uint32_t>(out.size()));
    return out;
}

// Ciphertext has about one zero byte in 256; a real page, even a full one, has far more.
bool LooksLikeCiphertext(const std::vector<uint8_t>& raw)
{
    const size_t zeros = static_cast<size_t>(std::count(raw.begin(), raw.end(), 0));
    return zeros < raw.size() / 64;
}

bool Encrypted(const CReadOnlyFile& file, uint64_t length, uint32_t storedKey)
{
    constexpr uint32_t size = 4096;
    const uint64_t pages = length / size;
    if (pages < 3)
        return false;
    const std::vector<uint8_t> catalog = ReadRawPage(file, 0, size, 2);
    for (PageCoding coding : kCodings) {
        const std::vector<uint8_t> page = Coded(catalog, coding, storedKey, 2);
        if (page[0] == 2 && HasPageShape(page.data(), size, 4))
            return false;
    }
    const uint64_t last = std::min<uint64_t>(pages - 1, kSampledPages);
    uint64_t noise = 0;
    for (uint64_t p = 1; p <= last; ++p) {
        const std::vector<uint8_t> raw = ReadRawPage(file, 0, size, p);
        bool shaped = false;
        for (PageCoding coding : kCodings)
            shaped = shaped || HasPageShape(Coded(raw, coding, storedKey, p).data(), size, 4);
        if (!shaped && LooksLikeCiphertext(raw))
            ++noise;
    }
    return noise * 4 >= last * 3;
}

// True when some page among the first ones, at either page size and either start of the
// pages, has the shape of a data or table-definition page, as stored or decoded.
bool HasDatabasePages(const CReadOnlyFile& file, uint64_t length, uint32_t storedKey)
{
    for (uint32_t size : {2048u, 4096u}) {
        const int generation = size == 2048 ? 3 : 4;
        for (uint64_t base : {uint64_t{0}, length % size}) {
            const uint64_t pages = (length - base) / size;
            const uint64_t last = std::min<uint64_t>(pages == 0 ? 0 : pages - 1, 4 * kSampledPages);
            for (uint64_t p = 1; p <= last; ++p) {
                const std::vector<uint8_t> raw = ReadRawPage(file, base, size, p);
                for (PageCoding coding : kCodings)
                    if (HasDatabasePageShape(Coded(raw, coding, storedKey, p).data(), size, generation))
                        return true;
            }
            if (base == 0 && length % size == 0)
                break;
        }
    }
    return false;
}

// The database password lies unmasked at 66: 20 bytes in Jet 3, 40 in the Jet 4 format,
// where each 4 bytes are also XORed with the whole days of the creation date (a double at
// 114, little-endian as a u32). Unset, it reads as zeros.
bool DatabasePasswordSet(const uint8_t* unmasked, bool jet3)
{
    constexpr size_t kPasswordAt = 66 - kMaskedStart;
    constexpr size_t kCreatedAt = 114 - kMaskedStart;
    uint8_t mask[4] = {};
    if (!jet3) {
        double created = 0;
        std::memcpy(&created, unmasked + kCreatedAt, sizeof created);
        const uint32_t days = created >= 0 && created < 4294967296.0 ? static_cast<uint32_t>(created) : 0;
        WriteU32(mask, days);
    }
    const size_t length = jet3 ? 20 : 40;
    for (size_t i = 0; i < length; ++i)
        if ((unmasked[kPasswordAt + i] ^ mask[i % 4]) != 0)
            return true;
    return false;
}

std::string DescribeStart(const uint8_t* bytes, size_t count)
{
    if (count == 0)
        return "empty file";
    size_t printable = 0;
    while (printable < count && printable < 24 && bytes[printable] >= 0x20 && bytes[printable] < 0x7F)
        ++printable;
    if (printable >= 4)
        return "begins with \"" + std::string(reinterpret_cast<const char*>(bytes), printable) + "\"";
    std::string text = "begins with bytes";
    for (size_t i = 0; i < std::min<size_t>(count, 8); ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", bytes[i]);
        text += hex;
    }
    return text;
}

}  // namespace

std::string FormatNameOfVersion(int versionByte)
{
    static const char* const kNames[] = {"Jet 3", "Jet 4", "ACE 12", "ACE 14", "ACE 15", "ACE 16", "ACE 17"};
    if (versionByte < 0 || versionByte >= static_cast<int>(std::size(kNames)))
        return {};
    return kNames[versionByte];
}

DatabaseHeader ReadDatabaseHeader(const CReadOnlyFile& file)
{
    DatabaseHeader header;
    uint8_t bytes[kMaskedStart + kMaskedLength] = {};
    const int64_t got = std::max<int64_t>(0, file.ReadAt(0, bytes, sizeof bytes));
    const uint64_t length = file.Length();

    static const uint8_t kLead[4] = {0x00, 0x01, 0x00, 0x00};
    header.leadingBytes.assign(reinterpret_cast<const char*>(bytes),
                               static_cast<size_t>(std::min<int64_t>(got, DatabaseHeader::kLeadingBytes)));
    header.formatNameStored = got >= 20 && (std::memcmp(bytes + 4, "Standard Jet DB", 16) == 0 ||
                                            std::memcmp(bytes + 4, "Standard ACE DB", 16) == 0);
    header.accessMagic = header.formatNameStored && std::memcmp(bytes, kLead, 4) == 0;
    header.ace = header.accessMagic && bytes[13] == 'A';
    if (got > 20) {
        header.versionByte = bytes[20];
        header.formatName = FormatNameOfVersion(header.versionByte);
        if (!header.formatName.empty())
            header.generation = header.versionByte == 0 ? 3 : 4;
    }
    if (got >= 66)
        header.storedKey = ReadU32(bytes + 62);
    uint8_t masked[kMaskedLength] = {};
    if (got >= static_cast<int64_t>(sizeof bytes)) {
        std::memcpy(masked, bytes + kMaskedStart, kMaskedLength);
        Rc4Apply(HEADER_MASK_KEY, masked, kMaskedLength);
        header.codePage = ReadU16(masked + (kCodePageAt - kMaskedStart));
    }

    if (header.accessMagic) {
        header.encrypted = header.ace && Encrypted(file, length, header.storedKey);
        if (header.encrypted)
            header.encryption = ReadEncryptionInfo(file);
        else if (got >= static_cast<int64_t>(sizeof bytes))
            header.databasePasswordSet = DatabasePasswordSet(masked, header.versionByte == 0);
    } else if (!HasDatabasePages(file, length, header.storedKey)) {
        header.notAccess = true;
        header.holds = DescribeStart(bytes, static_cast<size_t>(got));
    }
    return header;
}
