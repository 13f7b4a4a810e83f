// Code-page decoding through iconv (glibc), one conversion at a time.

#include "vba/ProjectText.h"

#include <iconv.h>

#include <cerrno>
#include <string>

namespace {

// Code-page decoding can end on any byte, so this three-byte UTF-8 form of U+FFFD stands in for
// each byte that cannot be converted.
const char* const kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// Five code pages get iconv's own names. Any other number becomes "CP" and its digits, so 932 asks
// for "CP932". Whether iconv accepts a name is learned only from iconv_open in CIconv.
std::string IconvName(uint16_t codePage)
{
    switch (codePage) {
    case 65001:
        return "UTF-8";
    case 1200:
        return "UTF-16LE";
    case 10000:
        return "MACINTOSH";
    case 20127:
        return "ASCII";
    case 28591:
        return "ISO-8859-1";
    default:
        return "CP" + std::to_string(codePage);
    }
}

// Owns one conversion descriptor from `from` to UTF-8. Copying is deleted so the descriptor is
// closed once, and only when iconv_open did not return (iconv_t)-1.
class CIconv {
public:
    explicit CIconv(const std::string& from) : m_handle(iconv_open("UTF-8", from.c_str())) {}
    ~CIconv()
    {
        if (Valid())
            iconv_close(m_handle);
    }
    CIconv(const CIconv&) = delete;
    CIconv& operator=(const CIconv&) = delete;
    bool Valid() const { return m_handle != reinterpret_cast<iconv_t>(-1); }

    std::string Convert(const std::string& bytes)
    {
        std::string out;
        char buffer[4096];
        char* in = const_cast<char*>(bytes.data());
        size_t inLeft = bytes.size();
        while (inLeft > 0) {
            char* to = buffer;
            size_t toLeft = sizeof buffer;
            const size_t done = iconv(m_handle, &in, &inLeft, &to, &toLeft);
            // Bytes converted before a failure are already in the buffer, so they are kept before
            // the error is handled. E2BIG only means the buffer filled, and the loop goes on with
            // a fresh one.
            out.append(buffer, static_cast<size_t>(to - buffer));
            if (done != static_cast<size_t>(-1))
                break;
            if (errno == E2BIG)
                continue;
            // An invalid or cut-off sequence: one byte becomes U+FFFD and the conversion
            // starts afresh after it.
            out += kReplacement;
            ++in;
            --inLeft;
            // Returns the descriptor to its initial shift state, so a stateful encoding carries no
            // state past the skipped byte.
            iconv(m_handle, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    iconv_t m_handle;
};

}  // namespace

std::string CodePageToUtf8(const std::string& bytes, uint16_t codePage, bool* known)
{
    CIconv converter(IconvName(codePage));
    if (known != nullptr)
        *known = converter.Valid();
    if (converter.Valid())
        return converter.Convert(bytes);
    // `known` reports only on the requested code page. Text read through this Windows-1252
    // fallback, or through the byte loop below, leaves it false.
    CIconv fallback("CP1252");
    if (fallback.Valid())
        return fallback.Convert(bytes);
    // Without iconv's tables: ASCII as it is, every other byte as U+FFFD.
    std::string out;
    for (const char c : bytes)
        out += static_cast<unsigned char>(c) < 0x80 ? std::string(1, c) : std::string(kReplacement);
    return out;
}
