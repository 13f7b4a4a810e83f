#include "cli/NameMatch.h"

#include <clocale>
#include <locale.h>
#include <wctype.h>

namespace {

// The case mapping of the C library's UTF-8 locale, which covers every script and does not
// depend on the user's locale settings; ASCII only where that locale is missing.
char16_t Fold(char16_t c)
{
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (c >= u'A' && c <= u'Z')
        return static_cast<char16_t>(c - u'A' + u'a');
    if (c < 0x80 || utf8 == static_cast<locale_t>(nullptr) || (c >= 0xD800 && c <= 0xDFFF))
        return c;
    const wint_t lower = towlower_l(c, utf8);
    return lower <= 0xFFFF ? static_cast<char16_t>(lower) : c;
}

}  // namespace

bool SameNameIgnoringCase(const std::u16string& a, const std::u16string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Fold(a[i]) != Fold(b[i]))
            return false;
    return true;
}

bool StartsWithIgnoringCase(const std::u16string& name, const std::u16string& prefix)
{
    return name.size() >= prefix.size() && SameNameIgnoringCase(name.substr(0, prefix.size()), prefix);
}
