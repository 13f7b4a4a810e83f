#pragma once
// Where a save goes: a temporary file or folder beside OUT that becomes OUT only when the save
// is complete, so that a stop, a failure or a full disk leaves no partial OUT and an earlier
// OUT intact. OUT may not be the opened database file, by whatever path.

#include <string>

class CExportTarget {
public:
    CExportTarget() = default;
    ~CExportTarget();  // removes the temporary that was not committed
    CExportTarget(const CExportTarget&) = delete;
    CExportTarget& operator=(const CExportTarget&) = delete;

    // Checks OUT against the opened database (`databasePath`) and `force`, and makes the
    // temporary file (folder = false) or folder beside it. False with the reason in Error().
    bool Prepare(const std::string& out, const std::string& databasePath, bool folder, bool force);
    const std::string& TemporaryPath() const { return m_strTemporary; }
    // Moves the temporary into OUT's place (replacing an earlier OUT).
    bool Commit();
    // Removes the temporary.
    void Discard();
    const std::string& Error() const { return m_strError; }

    // The temporary name beside `out`: ".NAME.pagelens-XXXXXX" in OUT's folder.
    static std::string MakeRenamedPath(const std::string& out);

private:
    std::string m_strOut;
    std::string m_strTemporary;
    bool m_bFolder = false;
    std::string m_strError;
};
