#include "reader/CodePageText.h"

#include <iconv.h>
#include <string>

namespace {

iconv_t AsIconv(void* handle)
{
    return static_cast<iconv_t>(handle);
}

}  // namespace

bool IsConvertedCodePage(uint16_t codePage)
{
    switch (codePage) {
    case 874:
    case 932:
    case 936:
    case 949:
    case 950:
        return true;
    default:
        return codePage >= 1250 && codePage <= 1258 && codePage != 1252;
    }
}

CCodePageText::~CCodePageText()
{
    Close();
}

void CCodePageText::Close()
{
    if (m_hConverter != nullptr)
        iconv_close(AsIconv(m_hConverter));
    m_hConverter = nullptr;
    m_nCodePage = 0;
}

void CCodePageText::Select(uint16_t codePage)
{
    if (codePage == m_nCodePage)
        return;
    Close();
    if (!IsConvertedCodePage(codePage))
        return;
    const std::string name = "CP" + std::to_string(codePage);
    iconv_t handle = iconv_open("UTF-16LE", name.c_str());
    if (handle == reinterpret_cast<iconv_t>(-1))
        return;
    m_hConverter = handle;
    m_nCodePage = codePage;
}

std::u16string CCodePageText::Decode(const uint8_t* bytes, size_t count)
{
    size_t end = 0;
    while (end < count && bytes[end] != 0)
        ++end;
    if (m_hConverter == nullptr)
        return std::u16string(bytes, bytes + end);

    iconv_t cd = AsIconv(m_hConverter);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::u16string out;
    // Every character of these code pages takes at least one byte and gives at most two
    // UTF-16 units, so two units a byte (and two for a character held back) always suffice.
    std::u16string buffer(2 * end + 4, u'\0');
    const size_t bufferBytes = buffer.size() * sizeof(char16_t);
    char* in = reinterpret_cast<char*>(const_cast<uint8_t*>(bytes));
    size_t inLeft = end;
    // Converts what is left (or, with `flush`, writes out a character that the converter
    // holds back to combine it with the next) and appends the result.
    auto step = [&](bool flush) {
        char* outPtr = reinterpret_cast<char*>(buffer.data());
        size_t outLeft = bufferBytes;
        const size_t done = flush ? iconv(cd, nullptr, nullptr, &outPtr, &outLeft)
                                  : iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        const bool failed = done == static_cast<size_t>(-1);
        out.append(buffer.data(), (bufferBytes - outLeft) / sizeof(char16_t));
        return !failed;
    };
    while (inLeft > 0) {
        if (step(false))
            continue;
        // An undefined byte, or a lead byte without its trail byte at the end: one U+FFFD
        // for the byte, then on with the next.
        step(true);
        out.push_back(u'\uFFFD');
        ++in;
        --inLeft;
    }
    step(true);
    return out;
}
