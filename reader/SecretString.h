#pragma once
// A secret held in memory only: a password as the user gave it (UTF-8), or key material
// derived from one. Its bytes live in one heap block of its own, wiped with OPENSSL_cleanse
// before the block is given back: when the secret grows, is cleared, is replaced or is
// destroyed. Copies are made only on purpose (Copy); a move hands the block over.

#include <cstddef>
#include <cstdint>

class CSecretString {
public:
    CSecretString() = default;
    CSecretString(const void* data, size_t size);
    ~CSecretString();
    CSecretString(CSecretString&& other) noexcept;
    CSecretString& operator=(CSecretString&& other) noexcept;
    CSecretString(const CSecretString&) = delete;
    CSecretString& operator=(const CSecretString&) = delete;

    CSecretString Copy() const { return CSecretString(m_pData, m_nSize); }
    void Assign(const void* data, size_t size);
    void Append(const void* data, size_t size);
    void Append(char c) { Append(&c, 1); }
    // Cuts the secret to its first `size` bytes (the rest is wiped); longer sizes change nothing.
    void Truncate(size_t size);
    // Wipes the bytes; the secret is empty afterwards.
    void Clear();

    bool Empty() const { return m_nSize == 0; }
    size_t Size() const { return m_nSize; }
    const char* Data() const { return m_pData != nullptr ? m_pData : ""; }
    const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(Data()); }
    uint8_t* MutableBytes() { return reinterpret_cast<uint8_t*>(m_pData); }

    // The text (UTF-8) as UTF-16LE bytes, the form in which key derivation hashes a password.
    // A byte that begins no valid UTF-8 sequence stands for itself (as Latin-1 would have it).
    CSecretString Utf16Le() const;

private:
    void Reserve(size_t capacity);
    char* m_pData = nullptr;
    size_t m_nSize = 0;
    size_t m_nCapacity = 0;
};
