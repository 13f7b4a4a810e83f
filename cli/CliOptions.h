#pragma once
// Options of the scan commands, mirroring the scan options dialog and its defaults, and the
// output helpers they share.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "Commands.h"

struct CliScanOptions {
    int modeIndex = 0;          // 0 "Standard Mode", 1 "Advanced Mode"
    int versionChoice = 0;      // 0 Auto Detect, 1 Access 97, 2 Access(2000-2010)
    bool systemTables = false;  // "Show System Tables"
    bool hideDeleted = false;   // "Show Deleted Records" unchecked
    int codePage = 0;           // Jet 3 text: 0 the header's code page, else this one
    std::string saveLog;        // scan: also write the log file here
    std::string format = "csv";  // records: csv, tsv or json
    std::vector<std::string> positional;
};

// What a command accepts besides the common options.
struct CliCommandShape {
    const char* help;              // full --help text
    size_t positionalCount;        // FILE, and ITEM or QUERY
    bool acceptsSaveLog = false;
    bool acceptsFormat = false;
};

enum class CliParse { Run, Help, Usage };

// Parses the arguments; prints the help text to stdout for --help and a usage error to
// stderr.
CliParse ParseCliOptions(const Args& args, const CliCommandShape& command, CliScanOptions& options);

// The common options' lines of a command's help text.
extern const char* const kCommonOptionsHelp;

// Output of UTF-16 texts as UTF-8 through a buffer that goes out in large writes.
class CUtf8Writer {
public:
    explicit CUtf8Writer(FILE* out) : m_pOut(out) { m_buffer.reserve(kFlushBytes + 1024); }
    ~CUtf8Writer() { Flush(); }
    CUtf8Writer(const CUtf8Writer&) = delete;
    CUtf8Writer& operator=(const CUtf8Writer&) = delete;

    void Put(std::u16string_view text);
    void PutAscii(std::string_view text)
    {
        m_buffer.append(text);
        FlushIfFull();
    }
    void PutChar(char c)
    {
        m_buffer.push_back(c);
        FlushIfFull();
    }
    void Flush();

private:
    static constexpr size_t kFlushBytes = 1 << 20;
    void FlushIfFull()
    {
        if (m_buffer.size() >= kFlushBytes)
            Flush();
    }
    FILE* m_pOut;
    std::string m_buffer;
};
