#include "app/CollationKeys.h"

#include <unicode/ucol.h>

#include <climits>

CCollationKeys::CCollationKeys(const QLocale& locale)
{
    // The settings that QCollator gives its ICU collator for a case-insensitive, numeric
    // collation: the locale's name with "_", normalization on, secondary strength (case
    // ignored, accents not), digits as numbers, punctuation not ignored.
    const QByteArray name = locale.bcp47Name().replace('-', '_').toLatin1();
    UErrorCode status = U_ZERO_ERROR;
    m_pCollator = ucol_open(name.constData(), &status);
    if (U_FAILURE(status)) {
        m_pCollator = nullptr;
        return;
    }
    ucol_setAttribute(m_pCollator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(m_pCollator, UCOL_STRENGTH, UCOL_SECONDARY, &status);
    ucol_setAttribute(m_pCollator, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
    ucol_setAttribute(m_pCollator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    if (U_FAILURE(status)) {
        ucol_close(m_pCollator);
        m_pCollator = nullptr;
    }
}

CCollationKeys::~CCollationKeys()
{
    if (m_pCollator != nullptr)
        ucol_close(m_pCollator);
}

void CCollationKeys::Append(std::u16string_view text, std::string& keys)
{
    if (m_pCollator == nullptr || text.size() > static_cast<size_t>(INT32_MAX))
        return;
    if (m_buffer.size() < 64)
        m_buffer.resize(64);
    const auto* units = reinterpret_cast<const UChar*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    auto* out = reinterpret_cast<uint8_t*>(m_buffer.data());
    int32_t needed = ucol_getSortKey(m_pCollator, units, length, out, static_cast<int32_t>(m_buffer.size()));
    if (needed > static_cast<int32_t>(m_buffer.size())) {
        m_buffer.resize(static_cast<size_t>(needed));
        out = reinterpret_cast<uint8_t*>(m_buffer.data());
        needed = ucol_getSortKey(m_pCollator, units, length, out, needed);
    }
    if (needed > 0)
        keys.append(m_buffer.data(), static_cast<size_t>(needed - 1));  // the key without its closing zero
}
