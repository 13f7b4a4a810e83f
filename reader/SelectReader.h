#pragma once
// Choosing the reader from the file header.

#include <memory>
#include <string>

#include "reader/DatabaseHeader.h"
#include "reader/MdbParent.h"
#include "reader/SecretString.h"

// The version choices of the scan options dialog.
enum : int {
    VERSION_AUTO_DETECT = 0,
    VERSION_ACCESS_97 = 1,
    VERSION_ACCESS_2000 = 2,
};

// What the password did for a file encrypted with one.
enum class PasswordOutcome : uint8_t {
    NotNeeded,  // the file is not encrypted with a password (or is refused before it is asked)
    Missing,    // the file needs one and none was given
    Wrong,      // the one given is not the file's
    Right,      // the reader decrypts the pages with it
};

struct SelectReaderResult {
    std::unique_ptr<MdbParent> reader;  // null on failure
    PasswordOutcome password = PasswordOutcome::NotNeeded;
    int fileVersion = 0;                // 3 (Jet 3) or 4 (Jet 4)
    std::u16string message;             // the failure message, empty on success
    DatabaseHeader header;              // what the header says about the file
    // Auto Detect found no format name in the header and took the generation from the
    // pages (GenerationFromPages): the header's key and code page are not used then.
    bool headerDamaged = false;
};

// Reads the header through `probe` (an open file) and creates the reader for the chosen
// version; Auto Detect tests the header, or the pages when the header lacks the format's
// name, and fails with the detection message. A file encrypted with a password gets its
// reader (always the Jet 4 one, which its pages need) only with the right password, and none
// when its encryption is of an unknown kind or its EncryptionInfo is damaged; under Auto
// Detect a file that is no Access database gets none. `password` may be null: none was given.
SelectReaderResult SelectReader(const CReadOnlyFile& probe, int versionChoice,
                                const CSecretString* password = nullptr);

// Message texts of opening and detection.
extern const char16_t* const MSG_AUTO_DETECT_FAILED;
extern const char16_t* const MSG_INVALID_PATH;
extern const char16_t* const MSG_FILE_IN_USE;
extern const char16_t* const MSG_ENCRYPTED_FILE;
extern const char16_t* const MSG_PASSWORD_NEEDED;
extern const char16_t* const MSG_WRONG_PASSWORD;
extern const char16_t* const MSG_NOT_ACCESS_FILE;

// The log line of a run whose reader was chosen from the pages: "The file header is damaged;
// its pages are Jet 4 pages." (or Jet 3).
std::u16string DamagedHeaderNote(int fileVersion);
