#pragma once
// Text of Jet 3 files: one or two bytes per character in the Windows code page of the
// system that wrote the file, which the header records. Western files (code page 1252) and
// files that name no code page are read one byte per character (ISO 8859-1); the other
// Windows code pages of Access go through the C library's iconv.

#include <cstddef>
#include <cstdint>
#include <string>

// True for the code pages that are decoded through iconv: 874 (Thai), 932 (Japanese), 936
// (Simplified Chinese), 949 (Korean), 950 (Traditional Chinese) and 1250 to 1258 except
// 1252.
bool IsConvertedCodePage(uint16_t codePage);

class CCodePageText {
public:
    CCodePageText() = default;
    ~CCodePageText();
    CCodePageText(const CCodePageText&) = delete;
    CCodePageText& operator=(const CCodePageText&) = delete;

    // Chooses the code page. Any code page that is not converted (0, 1252, unknown values)
    // gives the one-byte-per-character reading.
    void Select(uint16_t codePage);
    // The code page that text is decoded with: 0 for the one-byte-per-character reading.
    uint16_t CodePage() const { return m_nCodePage; }

    // The bytes up to the first zero byte (or all `count`) as UTF-16. A byte sequence that
    // the code page does not define becomes U+FFFD.
    std::u16string Decode(const uint8_t* bytes, size_t count);

private:
    void Close();
    uint16_t m_nCodePage = 0;
    void* m_hConverter = nullptr;  // iconv_t
};
