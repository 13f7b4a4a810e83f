#pragma once
// The records of a VBA project's "dir" stream (after decompression): the project's code
// page, name and references, and per module its name, its stream, where its source begins
// in that stream and whether it is a procedural or a class module.

#include <cstdint>
#include <string>
#include <vector>

enum class DirModuleType : uint8_t {
    Unknown,
    Procedural,  // MODULETYPE 0021h
    Class,       // MODULETYPE 0022h: a class or document module
};

struct DirModule {
    std::string name;             // MODULENAME, in the project's code page
    std::u16string nameUnicode;   // MODULENAMEUNICODE, when present
    std::string streamName;       // MODULESTREAMNAME, in the project's code page
    std::u16string streamNameUnicode;
    uint32_t sourceOffset = 0;    // MODULEOFFSET: where the compressed source begins
    bool offsetKnown = false;
    DirModuleType type = DirModuleType::Unknown;
};

struct DirReference {
    std::string name;            // REFERENCENAME, in the project's code page
    std::u16string nameUnicode;
    std::string libid;           // the library identifier of a registered or project reference
};

struct DirInfo {
    uint16_t codePage = 1252;  // PROJECTCODEPAGE
    bool codePageFound = false;
    std::string projectName;   // PROJECTNAME, in the project's code page
    std::vector<DirReference> references;
    std::vector<DirModule> modules;
    uint16_t declaredModules = 0;  // PROJECTMODULES' count
    bool complete = false;         // the records ran to the terminator
    std::string problem;           // why they did not
};

// Reads the records of a decompressed "dir" stream. A record that runs past the end stops
// the reading; what came before it is kept.
DirInfo ParseDirStream(const uint8_t* data, size_t size);
