#pragma once
// Attachments and OLE objects written out as the user's own files: OUT/TABLE/COLUMN/ROW/NAME
// for an attachment, OUT/TABLE/COLUMN/ROW.EXT for an OLE object, and OUT/manifest.csv listing
// every file. Every name taken from the file is made safe first, so that nothing is written
// outside OUT whatever the file holds.

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "catalog/FrameCore.h"

struct StoredFilesRequest {
    std::string folder;                 // an existing, empty folder
    std::vector<std::u16string> tables; // the tables' listed names; empty: every table
    std::u16string column;              // one column only; empty: every attachment and OLE column
};

struct StoredFilesResult {
    bool ok = false;          // false: a file could not be written (error) or the run was stopped
    std::string error;
    uint64_t files = 0;       // files written
    uint64_t damaged = 0;     // values that were damaged (written in part or not at all)
};

// Writes the files of the chosen tables; `log` receives a line per damaged value.
StoredFilesResult ExtractStoredFiles(CFrameCore& core, const StoredFilesRequest& request,
                                     const std::function<void(const std::u16string&)>& log);

// The names that one output folder holds, compared without regard to ASCII case, with the next
// number to try for each name that repeats: a folder of a hundred thousand rows, or of as many
// objects of one name, takes each new name in constant time.
class CFolderNames {
public:
    bool Has(const std::u16string& name) const { return m_names.count(Folded(name)) != 0; }
    void Add(const std::u16string& name) { m_names.insert(Folded(name)); }
    // The number that the next copy of `name` tries first (2 for the first repeat).
    int& NextNumber(const std::u16string& name) { return m_next.try_emplace(Folded(name), 2).first->second; }

private:
    static std::u16string Folded(std::u16string name);

    std::unordered_set<std::u16string> m_names;
    std::unordered_map<std::u16string, int> m_next;
};

// A file name for a stored name within one folder: SafeFileName's rules, and a name that the
// folder already holds (`taken`, compared without regard to ASCII case) gets " (2)", " (3)" ...
// before its extension. The result is added to `taken`.
std::u16string UniqueFileName(const std::u16string& stored, CFolderNames& taken);
std::u16string UniqueFileName(const std::u16string& stored, std::vector<std::u16string>& taken);
