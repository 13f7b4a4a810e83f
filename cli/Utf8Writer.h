#pragma once
// Output of UTF-16 texts as UTF-8 through a buffer that goes out in large writes.

#include <cstdio>
#include <string>
#include <string_view>

// Output of UTF-16 texts as UTF-8 through a buffer that goes out in large writes.
class CUtf8Writer {
public:
    explicit CUtf8Writer(FILE* out) : m_pOut(out) { m_buffer.reserve(kFlushBytes + 1024); }
    ~CUtf8Writer() { Flush(); }
    CUtf8Writer(const CUtf8Writer&) = delete;
    CUtf8Writer& operator=(const CUtf8Writer&) = delete;

    void Put(std::u16string_view text);
    void PutAscii(std::string_view text)
    {
        m_buffer.append(text);
        FlushIfFull();
    }
    void PutChar(char c)
    {
        m_buffer.push_back(c);
        FlushIfFull();
    }
    void Flush();

private:
    static constexpr size_t kFlushBytes = 1 << 20;
    void FlushIfFull()
    {
        if (m_buffer.size() >= kFlushBytes)
            Flush();
    }
    FILE* m_pOut;
    std::string m_buffer;
};
