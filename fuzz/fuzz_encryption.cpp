// EncryptionInfo target: the input is the block that follows the u16 length at 0x299 of
// page 0. It is parsed and described; when the parse gives a usable kind with a small spin
// count, a password is checked against its verifier and, should it pass, a page is decrypted.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "reader/EncryptionInfo.h"
#include "reader/PageCipher.h"
#include "reader/SecretString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kEncryptionInfoMax)
        return 0;
    const EncryptionInfo info = ParseEncryptionInfo(data, size);
    (void)DescribeEncryption(info);
    // Spin counts up to the format's ten million are valid; the target keeps each run short.
    if (!info.Usable() || info.passwordKey.spinCount > 1000)
        return 0;
    const CSecretString password("fuzz", 4);
    std::unique_ptr<CPageCipher> cipher;
    if (OpenPageCipher(info, 0x1234u, password, cipher) == PasswordCheck::Right && cipher) {
        std::vector<uint8_t> page(4096, 0x5A);
        cipher->DecryptPage(3, page.data(), static_cast<uint32_t>(page.size()));
        cipher->Clone()->DecryptPage(4, page.data(), static_cast<uint32_t>(page.size()));
    }
    return 0;
}
