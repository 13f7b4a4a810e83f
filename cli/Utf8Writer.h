#pragma once
// Output of UTF-16 texts as UTF-8 through a buffer that goes out in large writes.

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

// Output of UTF-16 texts as UTF-8 through a buffer that goes out in large writes.
class CUtf8Writer {
public:
    explicit CUtf8Writer(FILE* out) : m_pOut(out), m_pBuffer(std::make_unique<char[]>(kBufferBytes)) {}
    ~CUtf8Writer() { Flush(); }
    CUtf8Writer(const CUtf8Writer&) = delete;
    CUtf8Writer& operator=(const CUtf8Writer&) = delete;

    void Put(std::u16string_view text);
    // Bytes that are already UTF-8 (or ASCII), as they stand.
    void PutAscii(std::string_view text)
    {
        if (text.empty())
            return;
        if (text.size() > kBufferBytes - m_nUsed) {
            PutLong(text);
            return;
        }
        std::memcpy(m_pBuffer.get() + m_nUsed, text.data(), text.size());
        m_nUsed += text.size();
    }
    void PutUtf8(std::string_view text) { PutAscii(text); }
    void PutChar(char c)
    {
        if (m_nUsed == kBufferBytes)
            WriteOut();
        m_pBuffer[m_nUsed++] = c;
    }
    // Writes out what the buffer holds and flushes the stream.
    void Flush();

private:
    static constexpr size_t kBufferBytes = 1 << 20;
    void WriteOut();
    void PutLong(std::string_view text);

    FILE* m_pOut;
    std::unique_ptr<char[]> m_pBuffer;
    size_t m_nUsed = 0;
};
