#include "reader/SelectReader.h"

#include "reader/Mdb3_Info.h"
#include "reader/Mdb_Info.h"
#include "reader/PageGeneration.h"
#include "reader/TextUtil.h"

const char16_t* const MSG_AUTO_DETECT_FAILED =
    u"Auto detect option failed,Please select file version manually to continue the repair process.";
const char16_t* const MSG_INVALID_PATH = u"Please select valid file path to continue the recovery process.";
const char16_t* const MSG_FILE_IN_USE = u"File is in used by other process.";
const char16_t* const MSG_ENCRYPTED_FILE = u"The file is encrypted with a password and cannot be read.";
const char16_t* const MSG_PASSWORD_NEEDED = u"The file is encrypted with a password.";
const char16_t* const MSG_WRONG_PASSWORD = u"The password is not correct.";
const char16_t* const MSG_NOT_ACCESS_FILE = u"The file is not an Access database.";

namespace {

// Version bytes that Auto Detect knows: 0 the Jet 3 page format; 1 (Jet 4) and 2 to 6 (ACE
// 12 to 17, Access 2007 to 2019 and later) the Jet 4 page format.
constexpr uint8_t kLastKnownVersion = 6;

// The refusal of an encrypted file whose encryption cannot be undone: today's text, with
// the version or the damage named.
std::u16string EncryptionRefusal(const EncryptionInfo& info)
{
    const std::u16string text = MSG_ENCRYPTED_FILE;
    if (info.kind == EncryptionKind::Unsupported)
        return text.substr(0, text.size() - 1) + u" (encryption version " + Utf8ToU16(std::to_string(info.major)) +
               u"." + Utf8ToU16(std::to_string(info.minor)) + u" is not supported).";
    if (info.kind == EncryptionKind::Damaged)
        return u"The file is encrypted with a password, but its encryption header is damaged (" +
               Utf8ToU16(info.problem) + u").";
    return text;
}

// The reader of an encrypted file: the Jet 4 one, with the cipher that the password opens.
void SelectEncrypted(SelectReaderResult& result, const CReadOnlyFile& probe, const CSecretString* password)
{
    const EncryptionInfo& info = result.header.encryption;
    if (!info.Usable()) {
        result.message = EncryptionRefusal(info);
        return;
    }
    if (password == nullptr) {
        result.password = PasswordOutcome::Missing;
        result.message = MSG_PASSWORD_NEEDED;
        return;
    }
    uint8_t key[4] = {};
    probe.ReadAt(62, key, 4);
    const uint32_t storedKey = ReadU32(key);
    std::unique_ptr<CPageCipher> cipher;
    switch (OpenPageCipher(info, PageCodingKey(PageCoding::SecondKey, storedKey), *password, cipher)) {
    case PasswordCheck::Right:
        break;
    case PasswordCheck::Wrong:
        result.password = PasswordOutcome::Wrong;
        result.message = MSG_WRONG_PASSWORD;
        return;
    case PasswordCheck::Unusable:
        result.message = EncryptionRefusal(info);
        return;
    }
    result.password = PasswordOutcome::Right;
    result.reader = std::make_unique<Mdb_Info>();
    result.reader->m_nEncodingKey = storedKey;
    result.reader->SetPageCipher(std::move(cipher));
    result.fileVersion = 4;
}

}  // namespace

SelectReaderResult SelectReader(const CReadOnlyFile& probe, int versionChoice, const CSecretString* password)
{
    SelectReaderResult result;
    result.header = ReadDatabaseHeader(probe);
    if (result.header.encrypted) {
        SelectEncrypted(result, probe, password);
        return result;
    }

    // Byte 1024 (present in any real database) and the version byte at offset 20; both stay
    // FFh when the file is too short to hold them.
    uint8_t b1024 = 0xFF;
    uint8_t version = 0xFF;
    probe.ReadAt(1024, &b1024, 1);
    probe.ReadAt(20, &version, 1);

    bool jet3 = false;
    switch (versionChoice) {
    case VERSION_AUTO_DETECT:
        if (result.header.notAccess) {
            result.message = MSG_NOT_ACCESS_FILE;
            return result;
        }
        // A header without the format's name was destroyed or overwritten, and its version
        // byte with it: the pages themselves tell their format.
        if (!result.header.formatNameStored) {
            if (const int generation = GenerationFromPages(probe); generation != 0) {
                result.headerDamaged = true;
                jet3 = generation == 3;
                break;
            }
        }
        if (b1024 != 0 || version > kLastKnownVersion) {
            result.message = MSG_AUTO_DETECT_FAILED;
            return result;
        }
        jet3 = version == 0;
        break;
    case VERSION_ACCESS_97:
        jet3 = true;
        break;
    default:
        jet3 = false;
        break;
    }
    if (jet3) {
        result.reader = std::make_unique<Mdb3_Info>();
        result.fileVersion = 3;
    } else {
        result.reader = std::make_unique<Mdb_Info>();
        result.fileVersion = 4;
    }
    if (result.headerDamaged) {
        // The page key and the code page lived in the lost header: the pages are read as
        // stored (an encoded page keeps no shape and reads as no page), single-byte text
        // with the default code page.
        result.reader->m_nEncodingKey = 0;
        return result;
    }
    uint8_t key[4] = {};
    probe.ReadAt(62, key, 4);
    result.reader->m_nEncodingKey = ReadU32(key);
    if (jet3)
        result.reader->SetCodePage(result.header.codePage);
    return result;
}

std::u16string DamagedHeaderNote(int fileVersion)
{
    return fileVersion == 3 ? u"The file header is damaged; its pages are Jet 3 pages."
                            : u"The file header is damaged; its pages are Jet 4 pages.";
}
