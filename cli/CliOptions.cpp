#include "CliOptions.h"

#include <algorithm>
#include <cstdint>

#include "CodePageText.h"

const char* const kCommonOptionsHelp =
    "  --mode M             standard (walk the object catalog, default) or advanced (list every\n"
    "                       table definition that the page scan finds)\n"
    "  --file-version V     auto (detect from the header, default), 97 (Jet 3) or 2000 (Jet 4)\n"
    "  --system-tables      list the system tables (MSys...) too\n"
    "  --hide-deleted       leave the rows marked as deleted out (they are shown by default)\n"
    "  --code-page N        read the text of an Access 97 file in Windows code page N (874, 932,\n"
    "                       936, 949, 950, 1250 to 1258) instead of the one its header names\n"
    "  --help               this text\n";

namespace {

CliParse Usage(const CliCommandShape& command, const std::string& problem)
{
    std::fprintf(stderr, "pagelens-cli: %s\n\n%s", problem.c_str(), command.help);
    return CliParse::Usage;
}

}  // namespace

CliParse ParseCliOptions(const Args& args, const CliCommandShape& command, CliScanOptions& options)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size())
                return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            std::fputs(command.help, stdout);
            return CliParse::Help;
        } else if (a == "--mode") {
            if (!value(v))
                return Usage(command, "--mode needs a value");
            if (v == "standard")
                options.modeIndex = 0;
            else if (v == "advanced")
                options.modeIndex = 1;
            else
                return Usage(command, "unknown mode '" + v + "'");
        } else if (a == "--file-version") {
            if (!value(v))
                return Usage(command, "--file-version needs a value");
            if (v == "auto")
                options.versionChoice = 0;
            else if (v == "97")
                options.versionChoice = 1;
            else if (v == "2000")
                options.versionChoice = 2;
            else
                return Usage(command, "unknown file version '" + v + "'");
        } else if (a == "--code-page") {
            if (!value(v))
                return Usage(command, "--code-page needs a value");
            const int codePage = v.size() <= 4 && !v.empty() && v.find_first_not_of("0123456789") == std::string::npos
                                     ? std::stoi(v)
                                     : -1;
            if (codePage != 1252 && !IsConvertedCodePage(static_cast<uint16_t>(codePage > 0 ? codePage : 0)))
                return Usage(command, "unsupported code page '" + v + "'");
            options.codePage = codePage;
        } else if (a == "--system-tables") {
            options.systemTables = true;
        } else if (a == "--hide-deleted") {
            options.hideDeleted = true;
        } else if (a == "--save-log" && command.acceptsSaveLog) {
            if (!value(options.saveLog) || options.saveLog.empty())
                return Usage(command, "--save-log needs a file name");
        } else if (a == "--format" && command.acceptsFormat) {
            if (!value(v))
                return Usage(command, "--format needs a value");
            if (v != "csv" && v != "tsv" && v != "json")
                return Usage(command, "unknown format '" + v + "'");
            options.format = v;
        } else if (a.size() > 1 && a[0] == '-') {
            return Usage(command, "unknown option '" + a + "'");
        } else {
            options.positional.push_back(a);
        }
    }
    if (options.positional.size() != command.positionalCount)
        return Usage(command, options.positional.size() < command.positionalCount ? "missing argument"
                                                                            : "too many arguments");
    return CliParse::Run;
}

void CUtf8Writer::Put(std::u16string_view text)
{
    // Writes in pieces small enough that the buffer needs to grow by at most 3 bytes a unit.
    constexpr size_t kPiece = 4096;
    while (!text.empty()) {
        size_t n = std::min(text.size(), kPiece);
        // Keep a surrogate pair within one piece.
        if (n < text.size() && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF)
            --n;
        if (n == 0)
            n = 1;
        const size_t used = m_buffer.size();
        m_buffer.resize(used + 3 * n);
        char* out = m_buffer.data() + used;
        for (size_t i = 0; i < n; ++i) {
            uint32_t cu = text[i];
            if (cu < 0x80) {
                *out++ = static_cast<char>(cu);
                continue;
            }
            if (cu < 0x800) {
                *out++ = static_cast<char>(0xC0 | (cu >> 6));
                *out++ = static_cast<char>(0x80 | (cu & 0x3F));
                continue;
            }
            uint32_t cp = cu;
            if (cu >= 0xD800 && cu <= 0xDFFF) {
                // A high surrogate followed by a low one is one code point; any other is U+FFFD.
                if (cu <= 0xDBFF && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
                    cp = 0x10000 + ((cu - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
                    ++i;
                } else {
                    cp = 0xFFFD;
                }
            }
            if (cp < 0x10000) {
                *out++ = static_cast<char>(0xE0 | (cp >> 12));
            } else {
                *out++ = static_cast<char>(0xF0 | (cp >> 18));
                *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            }
            *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (cp & 0x3F));
        }
        m_buffer.resize(static_cast<size_t>(out - m_buffer.data()));
        text.remove_prefix(n);
        FlushIfFull();
    }
}

void CUtf8Writer::Flush()
{
    if (!m_buffer.empty()) {
        std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_pOut);
        m_buffer.clear();
    }
    std::fflush(m_pOut);
}
