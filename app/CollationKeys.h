#pragma once
// Compact collation keys of texts: byte strings that compare with memcmp as the texts compare
// under the record grid's collation (the locale's rules, case-insensitive, digits compared as
// numbers), made by ICU, the library behind QCollator here. A key holds a few bytes per
// character, so the keys of a million distinct texts sort in a fraction of the time that a
// million times twenty comparisons through the collator take, and need no object per text.

#include <QLocale>
#include <cstdint>
#include <string>
#include <string_view>

struct UCollator;

class CCollationKeys {
public:
    // Keys under `locale`'s collation, case-insensitive and numeric as the sort's QCollator.
    explicit CCollationKeys(const QLocale& locale);
    ~CCollationKeys();
    CCollationKeys(const CCollationKeys&) = delete;
    CCollationKeys& operator=(const CCollationKeys&) = delete;

    // False when ICU has no collator for the locale: no keys can be made.
    bool Valid() const { return m_pCollator != nullptr; }
    // Appends the key of `text` (without its closing zero byte) to `keys`.
    void Append(std::u16string_view text, std::string& keys);

private:
    UCollator* m_pCollator = nullptr;
    std::string m_buffer;
};
