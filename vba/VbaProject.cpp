// Reading a VBA project: "dir" (a compressed container) names the modules and their streams;
// each module's source is the compressed container from its MODULEOFFSET to the end of its
// stream, in the project's code page. Without a readable "dir", every other stream of the
// storage is searched for a container that reads as VBA (SourceSearch.h).

#include "vba/VbaProject.h"

#include <set>

#include "reader/TextUtil.h"
#include "vba/Decompress.h"
#include "vba/DirStream.h"
#include "vba/ProjectText.h"
#include "vba/SourceSearch.h"

namespace {

// Deepest level below the root that FindStorage examines. Nodes further down are never reached.
constexpr int kMaxSearchDepth = 16;
// Streams of the storage that hold no module: the index, the compiled project and its
// caches (__SRP_0, __SRP_1 ...).
bool IsProjectStream(const std::u16string& name)
{
    // The first six characters are compared with "__SRP_", so "__SRP_0" and "__SRP_12" both match.
    return SameStorageName(name, u"dir") || SameStorageName(name, u"_VBA_PROJECT") ||
           (name.size() >= 6 && SameStorageName(std::u16string_view(name).substr(0, 6), u"__SRP_"));
}

// Walks the tree depth first in child order and never returns a stream node. With `wantIndex` it
// takes the first storage that has a "dir" or "_VBA_PROJECT" stream child. Otherwise it takes the
// first storage named "VBA" that has no child storage also named "VBA", so an outer "VBA" wrapping
// an inner one yields the inner.
const StorageNode* FindStorage(const StorageNode& node, int depth, bool wantIndex)
{
    if (depth > kMaxSearchDepth || node.stream)
        return nullptr;
    if (wantIndex) {
        const StorageNode* dir = node.Child(u"dir");
        const StorageNode* compiled = node.Child(u"_VBA_PROJECT");
        if ((dir != nullptr && dir->stream) || (compiled != nullptr && compiled->stream))
            return &node;
    } else if (SameStorageName(node.name, u"VBA")) {
        const StorageNode* inner = node.Child(u"VBA");
        if (inner == nullptr || inner->stream)
            return &node;
    }
    for (const StorageNode& child : node.children)
        if (const StorageNode* found = FindStorage(child, depth + 1, wantIndex))
            return found;
    return nullptr;
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Form and report modules are the class modules that Access names after their object.
VbaModuleKind KindOf(DirModuleType type, const std::string& name)
{
    if (type == DirModuleType::Procedural)
        return VbaModuleKind::Procedural;
    if (StartsWith(name, "Form_") || StartsWith(name, "Report_"))
        return VbaModuleKind::Document;
    return VbaModuleKind::Class;
}

// The kind of a module found without "dir": class modules carry the attributes of a class.
VbaModuleKind KindFromSource(const std::string& name, const std::string& source)
{
    // Any one of the three attributes makes the module a class; without them it is procedural.
    // KindOf still turns a "Form_" or "Report_" name into Document.
    const bool classLike = source.find("Attribute VB_Exposed") != std::string::npos ||
                           source.find("Attribute VB_PredeclaredId") != std::string::npos ||
                           source.find("Attribute VB_Creatable") != std::string::npos;
    return KindOf(classLike ? DirModuleType::Class : DirModuleType::Procedural, name);
}

std::string BytesText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

class CProjectReader {
public:
    CProjectReader(const StorageNode& storage, VbaProject& project) : m_storage(storage), m_project(project) {}

    void Read()
    {
        // ReadDir sets dirRead, then every module named by "dir" is read and its stream claimed.
        // Only when "dir" was not read to its end are the remaining streams searched, so a stream
        // already claimed yields no second module. compiledOnly holds when modules exist but none
        // kept its source.
        const DirInfo dir = ReadDir();
        // The project reports 0 when no code page was found, while its texts are still decoded as
        // 1252.
        m_project.codePage = dir.codePageFound ? dir.codePage : 0;
        m_nCodePage = dir.codePageFound ? dir.codePage : 1252;
        bool known = true;
        m_project.name = CodePageToUtf8(dir.projectName, m_nCodePage, &known);
        if (!known)
            m_project.log.push_back("code page " + std::to_string(m_nCodePage) + " is not known; read as Windows-1252");
        for (const DirReference& reference : dir.references)
            m_project.references.push_back(VbaReference{Name(reference.name, reference.nameUnicode), reference.libid});
        for (const DirModule& module : dir.modules)
            ReadModule(module);
        if (!m_project.dirRead)
            SearchUnclaimedStreams();
        bool anySource = false;
        for (const VbaModule& module : m_project.modules)
            anySource = anySource || module.sourceStored;
        m_project.compiledOnly = !m_project.modules.empty() && !anySource;
    }

private:
    DirInfo ReadDir()
    {
        const StorageNode* stream = m_storage.Child(u"dir");
        if (stream == nullptr || !stream->stream) {
            m_project.log.push_back("the project has no \"dir\" stream; its streams are searched for source");
            return {};
        }
        std::vector<uint8_t> bytes;
        const DecompressOutcome outcome = DecompressContainer(stream->bytes.data(), stream->bytes.size(), bytes);
        if (!outcome.complete)
            m_project.log.push_back("\"dir\" stream: " + outcome.problem + " (after " + std::to_string(bytes.size()) +
                                    " bytes)");
        // A damaged "dir" still yields what decompressed before the damage, and that much is
        // parsed. dirRead needs both the container and the records to be complete.
        DirInfo info = ParseDirStream(bytes.data(), bytes.size());
        if (!info.complete)
            m_project.log.push_back("\"dir\" stream: " + info.problem + "; the modules it does not name are searched for");
        m_project.dirRead = outcome.complete && info.complete;
        return info;
    }

    std::string Name(const std::string& bytes, const std::u16string& unicode) const
    {
        // The UTF-16 form wins when present; otherwise the bytes are decoded in the project's code
        // page.
        return unicode.empty() ? CodePageToUtf8(bytes, m_nCodePage) : U16ToUtf8(unicode);
    }

    void ReadModule(const DirModule& entry)
    {
        VbaModule module;
        module.name = Name(entry.name, entry.nameUnicode);
        module.kind = KindOf(entry.type, module.name);
        // The stream is looked up by its UTF-16 name, taken as is or decoded from the code-page
        // name.
        const std::u16string streamName =
            entry.streamNameUnicode.empty() ? Utf8ToU16(CodePageToUtf8(entry.streamName, m_nCodePage))
                                            : entry.streamNameUnicode;
        module.streamName = U16ToUtf8(streamName);
        const StorageNode* stream = m_storage.Child(streamName);
        // A missing stream still gives the module an entry, with no source and a note.
        if (stream == nullptr || !stream->stream) {
            module.sourceStored = false;
            module.complete = false;
            module.note = "its stream \"" + module.streamName + "\" is missing";
            m_project.log.push_back("module " + module.name + ": " + module.note);
            m_project.modules.push_back(std::move(module));
            return;
        }
        // The stream is claimed before any source is read, so SearchUnclaimedStreams skips it even
        // when its source is not found.
        m_claimed.insert(stream);
        const std::vector<uint8_t>& bytes = stream->bytes;
        if (entry.offsetKnown && entry.sourceOffset == bytes.size()) {
            // The compiled code fills the stream: the file keeps no source.
            module.sourceStored = false;
            m_project.modules.push_back(std::move(module));
            return;
        }
        std::vector<uint8_t> text;
        DecompressOutcome outcome;
        // An offset that is unknown or past the end leaves `text` empty with a problem, which
        // sends the module to the search below.
        if (entry.offsetKnown && entry.sourceOffset < bytes.size())
            outcome = DecompressContainer(bytes.data() + entry.sourceOffset, bytes.size() - entry.sourceOffset, text);
        else
            outcome.problem = "its source offset lies outside its stream";
        // Only a module with nothing decompressed is searched for; a partly decompressed source is
        // kept as it is. When the search finds nothing, the first problem stands.
        if (text.empty() && !outcome.complete) {
            // The offset leads to no source: the stream is searched instead.
            const FoundSource found = SearchSource(bytes, 0);
            if (found.found) {
                m_project.log.push_back("module " + module.name + ": " + outcome.problem + "; its source was found at " +
                                        std::to_string(found.offset));
                text = found.bytes;
                outcome.complete = found.complete;
                outcome.problem = found.problem;
            }
        }
        module.complete = outcome.complete;
        if (!outcome.complete) {
            module.note = outcome.problem;
            m_project.log.push_back("module " + module.name + ": " + outcome.problem + " (" +
                                    std::to_string(text.size()) + " bytes recovered)");
        }
        // The source is decoded in one piece after all chunks are joined, so a multibyte character
        // split between two chunks is still decoded whole.
        module.source = CodePageToUtf8(BytesText(text), m_nCodePage);
        m_project.modules.push_back(std::move(module));
    }

    // Only direct children of the storage are searched. Each yields at most one module, the first
    // container in it that reads as VBA, and the stream's name serves as the module's name.
    void SearchUnclaimedStreams()
    {
        for (const StorageNode& stream : m_storage.children) {
            if (!stream.stream || IsProjectStream(stream.name) || m_claimed.count(&stream) != 0)
                continue;
            const FoundSource found = SearchSource(stream.bytes, 0);
            if (!found.found) {
                m_project.log.push_back("stream " + U16ToUtf8(stream.name) + ": no source found");
                continue;
            }
            VbaModule module;
            module.name = module.streamName = U16ToUtf8(stream.name);
            module.throughDir = false;
            module.complete = found.complete;
            module.source = CodePageToUtf8(BytesText(found.bytes), m_nCodePage);
            module.kind = KindFromSource(module.name, module.source);
            if (!found.complete)
                module.note = found.problem;
            m_project.log.push_back("stream " + module.name + ": source recovered without the project's index");
            m_project.modules.push_back(std::move(module));
        }
    }

    const StorageNode& m_storage;
    VbaProject& m_project;
    uint16_t m_nCodePage = 1252;
    // Holds addresses of children of m_storage, valid while that storage lives. ReadModule fills
    // it before SearchUnclaimedStreams reads it.
    std::set<const StorageNode*> m_claimed;
};

}  // namespace

const StorageNode* FindVbaStorage(const StorageNode& root)
{
    // A storage that holds the index anywhere in the tree is preferred over one recognised only by
    // the name "VBA".
    if (const StorageNode* found = FindStorage(root, 0, true))
        return found;
    return FindStorage(root, 0, false);
}

VbaProject ReadVbaProject(const StorageNode& vbaStorage)
{
    VbaProject project;
    project.storageFound = true;
    CProjectReader(vbaStorage, project).Read();
    return project;
}

const char* VbaModuleKindName(VbaModuleKind kind)
{
    switch (kind) {
    case VbaModuleKind::Procedural:
        return "procedural";
    case VbaModuleKind::Class:
        return "class";
    case VbaModuleKind::Document:
        return "document";
    }
    // Reached only for a value outside the three named kinds.
    return "procedural";
}

// Class and Document modules both get ".cls".
const char* VbaModuleExtension(VbaModuleKind kind) { return kind == VbaModuleKind::Procedural ? ".bas" : ".cls"; }

size_t SourceLineCount(const std::string& source)
{
    // Counts line ends: each LF, and each CR not followed by LF, so a CRLF counts once. A last
    // line without an end adds one. "a\r\nb\rc" gives 1 for the CRLF, 1 for the CR and 1 for the
    // final "c", so 3; an empty text gives 0.
    size_t lines = 0;
    for (size_t i = 0; i < source.size(); ++i)
        if (source[i] == '\n' || (source[i] == '\r' && (i + 1 == source.size() || source[i + 1] != '\n')))
            ++lines;
    if (!source.empty() && source.back() != '\n' && source.back() != '\r')
        ++lines;
    return lines;
}

std::string SourceWithLineEnds(const std::string& source, bool crlf)
{
    // Each CRLF, lone CR or lone LF becomes one chosen line end; with `crlf` false, "a\rb\r\n"
    // becomes "a\nb\n". The reserve leaves about one extra byte per 32 for ends that grow to CRLF.
    std::string out;
    out.reserve(source.size() + source.size() / 32);
    for (size_t i = 0; i < source.size(); ++i) {
        const char c = source[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < source.size() && source[i + 1] == '\n')
                ++i;
            out += crlf ? "\r\n" : "\n";
        } else {
            out += c;
        }
    }
    return out;
}
