/*
 * Builds small in-memory database images for tests, RC4-encodes copies of them page by page, and
 * opens a reader on a file path.
 */
#include "tests/support/PageImages.h"

#include <cstring>

#include "reader/Rc4.h"
#include "reader/SelectReader.h"

void SetU32(Image& image, size_t offset, uint32_t value)
{
    // Little-endian; bytes past the image end are dropped.
    for (size_t i = 0; i < 4 && offset + i < image.size(); ++i)
        image[offset + i] = static_cast<unsigned char>(value >> (8 * i));
}

Image BlankImage(uint32_t pageSize, uint64_t pages, uint8_t version, size_t extra)
{
    Image image(static_cast<size_t>(pages * pageSize) + extra, 0);
    static const char kTitle[] = "Standard Jet DB";
    // The header fields run to offset 65, so a smaller image stays all zero.
    if (image.size() >= 66) {
        image[1] = 1;
        std::memcpy(&image[4], kTitle, sizeof kTitle - 1);
        image[20] = version;
        image[24] = 0xB5;
        image[25] = 0x6E;
        SetU32(image, 62, PLAIN_KEY_MASK);
    }
    return image;
}

void SetPage(Image& image, uint32_t pageSize, uint64_t page, uint8_t type, uint32_t owner, size_t base)
{
    // Skipped unless the first 8 bytes of the page lie inside the image.
    const size_t at = base + static_cast<size_t>(page * pageSize);
    if (at + 8 > image.size())
        return;
    image[at] = type;
    image[at + 1] = 1;
    SetU32(image, at + 4, owner);
}

Image EncodedJet4Copy(const Image& plain, uint32_t key)
{
    const uint32_t pageSize = 4096;
    Image encoded = plain;
    SetU32(encoded, 62, key);
    // Page 0 stays plain, and a trailing partial page is left as it is.
    for (size_t p = 1; (p + 1) * pageSize <= encoded.size(); ++p)
        Rc4Apply(static_cast<uint32_t>(p) ^ key ^ PLAIN_KEY_MASK, &encoded[p * pageSize], pageSize);
    return encoded;
}

Image EncodedCopy(const Image& plain, uint32_t k, PageCoding coding)
{
    // A version byte of 0 means 2048-byte pages, any other value 4096.
    const uint32_t pageSize = plain.size() > 20 && plain[20] == 0 ? 2048 : 4096;
    Image encoded = plain;
    SetU32(encoded, 62, k ^ (coding == PageCoding::FirstKey ? PAGE_KEY_MASK_1 : PLAIN_KEY_MASK));
    for (size_t p = 1; (p + 1) * pageSize <= encoded.size(); ++p)
        Rc4Apply(static_cast<uint32_t>(p) ^ k, &encoded[p * pageSize], pageSize);
    return encoded;
}

std::unique_ptr<MdbParent> OpenReader(const std::string& path, int versionChoice)
{
    CReadOnlyFile probe;
    if (probe.Open(path) != CReadOnlyFile::OpenResult::Ok)
        return nullptr;
    SelectReaderResult selected = SelectReader(probe, versionChoice);
    // The probe only feeds SelectReader; the chosen reader then opens the path itself.
    probe.Close();
    if (!selected.reader || !selected.reader->OpenFile(path))
        return nullptr;
    return std::move(selected.reader);
}
