#pragma once
// A VBA project recovered from its storage: the project's name, code page and references
// from the "dir" stream, and each module's source text. The storage "VBA" holds "dir",
// "_VBA_PROJECT" and one stream per module; a module's stream holds its compiled code first
// and its compressed source from the offset that "dir" gives.

#include <cstdint>
#include <string>
#include <vector>

#include "reader/StorageTree.h"

enum class VbaModuleKind : uint8_t {
    Procedural,  // a standard module: NAME.bas
    Class,       // a class module: NAME.cls
    Document,    // the class module of a form or a report (Form_x, Report_x): NAME.cls
};

struct VbaModule {
    std::string name;        // UTF-8
    VbaModuleKind kind = VbaModuleKind::Procedural;
    std::string streamName;  // UTF-8
    std::string source;      // UTF-8, as stored (CR LF line ends, its Attribute lines included)
    bool throughDir = true;  // found through the project's "dir" index; false: by the search of its stream
    bool sourceStored = true;  // false: the stream keeps compiled code only (.mde, .accde)
    bool complete = true;      // the source decompressed to its end
    std::string note;          // what went wrong with this module; empty when nothing did
};

struct VbaReference {
    std::string name;   // UTF-8
    std::string libid;  // the library identifier, where the reference gives one
};

struct VbaProject {
    bool storageFound = false;  // a VBA storage was found
    std::string name;           // UTF-8
    uint16_t codePage = 0;      // 0 when "dir" gave none
    std::vector<VbaReference> references;
    std::vector<VbaModule> modules;
    bool dirRead = false;  // "dir" decompressed and its records ran to their end
    // Modules are listed but none keeps its source: a compiled-only file (.mde, .accde).
    bool compiledOnly = false;
    // Why there is no project, or what the file keeps instead (Access 97); empty otherwise.
    std::string note;
    std::vector<std::string> log;  // what was damaged, one line each
};

// The storage that holds the project (the one with "dir" or "_VBA_PROJECT", else the innermost
// one named "VBA"), searched from `root`; null when there is none.
const StorageNode* FindVbaStorage(const StorageNode& root);

// Reads the project in `vbaStorage`.
VbaProject ReadVbaProject(const StorageNode& vbaStorage);

// The module's kind as a word: "procedural", "class" or "document".
const char* VbaModuleKindName(VbaModuleKind kind);
// The file name extension of the module's text: ".bas" or ".cls".
const char* VbaModuleExtension(VbaModuleKind kind);
// The number of lines of a source text (a last line without its line end counts).
size_t SourceLineCount(const std::string& source);
// The source with LF line ends (crlf false) or CR LF ones (crlf true).
std::string SourceWithLineEnds(const std::string& source, bool crlf);
