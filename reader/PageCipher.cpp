/*
 * Checks the password and builds the page cipher for the file's encryption kind; a kind with no
 * cipher gives Unusable.
 */
#include "reader/PageCipher.h"

PasswordCheck OpenPageCipher(const EncryptionInfo& info, uint32_t encodingKey, const CSecretString& password,
                             std::unique_ptr<CPageCipher>& cipher)
{
    // Cleared first, so an Unusable result leaves `cipher` empty.
    cipher.reset();
    switch (info.kind) {
    case EncryptionKind::Agile:
        return OpenAgileCipher(info, encodingKey, password, cipher);
    case EncryptionKind::CryptoApi:
        return OpenCryptoApiCipher(info, encodingKey, password, cipher);
    default:
        return PasswordCheck::Unusable;
    }
}
