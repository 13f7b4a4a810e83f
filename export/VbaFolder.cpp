/*
 * Lays out a VBA project as one source file per module plus a project.json index.
 * VbaModuleFileNames fixes one file name per module, and both VbaProjectJson and WriteVbaFolder
 * call it, so the names in the JSON match the files on disk. WriteFile creates each file
 * exclusively and writes it in full through POSIX calls, so an existing file, or a symbolic link
 * as the last part of the path, makes the write fail instead of being overwritten.
 */
#include "export/VbaFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "export/DelimitedWriter.h"
#include "export/ExportSchema.h"
#include "export/FieldWriters.h"
#include "reader/TextUtil.h"

namespace {

// Writes ", " before every key except an object's first, then the quoted key and ": "; keys are
// literals and go in without escaping.
void Key(std::string& out, const char* key, bool first = false)
{
    if (!first)
        out += ", ";
    out += '"';
    out += key;
    out += "\": ";
}

void String(std::string& out, std::string_view text)
{
    CStringSink sink(out);
    PutJsonString(sink, text);
}

bool WriteFile(const std::string& path, const std::string& text, std::string& error)
{
    // O_EXCL fails on a file that already exists, so no module's file can replace another file in
    // the folder.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    size_t done = 0;
    // write may take only part of the text, so the loop goes on from where it stopped; an
    // interrupted call is retried.
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes is treated as a failure too, so the loop cannot spin without
        // making progress.
        if (n <= 0) {
            error = "cannot write " + path + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // Some write errors are reported only at close, so its result decides success.
    if (::close(fd) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

std::vector<std::string> VbaModuleFileNames(const VbaProject& project)
{
    // project.json is taken first: no module's file can replace it.
    std::vector<std::u16string> taken{u"project.json"};
    std::vector<std::string> names;
    for (const VbaModule& module : project.modules) {
        const std::u16string extension = Utf8ToU16(VbaModuleExtension(module.kind));
        std::u16string base = SafeFileName(Utf8ToU16(module.name));
        // Unique with the extension, so that "A.bas" and "A.cls" may both be.
        const std::u16string unique = UniqueName(base + extension, taken);
        names.push_back(U16ToUtf8(unique));
    }
    return names;
}

std::string VbaProjectJson(const VbaProject& project, bool sources, bool crlf)
{
    // Uses the same names that WriteVbaFolder uses, so each module's "file" entry matches the file
    // on disk.
    const std::vector<std::string> files = VbaModuleFileNames(project);
    std::string out = "{";
    Key(out, "project", true);
    String(out, project.name);
    Key(out, "codePage");
    out += std::to_string(project.codePage);
    Key(out, "dirRead");
    out += project.dirRead ? "true" : "false";
    Key(out, "note");
    String(out, project.note);
    Key(out, "references");
    out += "[";
    for (size_t i = 0; i < project.references.size(); ++i) {
        out += i == 0 ? "\n  {" : ",\n  {";
        Key(out, "name", true);
        String(out, project.references[i].name);
        Key(out, "libid");
        String(out, project.references[i].libid);
        out += "}";
    }
    // An empty list stays "[]" on one line.
    out += project.references.empty() ? "]" : "\n]";
    Key(out, "modules");
    out += "[";
    for (size_t i = 0; i < project.modules.size(); ++i) {
        const VbaModule& module = project.modules[i];
        out += i == 0 ? "\n  {" : ",\n  {";
        Key(out, "name", true);
        String(out, module.name);
        Key(out, "kind");
        String(out, VbaModuleKindName(module.kind));
        Key(out, "file");
        String(out, files[i]);
        Key(out, "stream");
        String(out, module.streamName);
        Key(out, "throughDir");
        out += module.throughDir ? "true" : "false";
        Key(out, "sourceStored");
        out += module.sourceStored ? "true" : "false";
        Key(out, "complete");
        out += module.complete ? "true" : "false";
        Key(out, "lines");
        out += std::to_string(SourceLineCount(module.source));
        Key(out, "note");
        String(out, module.note);
        // Sources are embedded only when asked for; project.json as written by WriteVbaFolder
        // leaves them out.
        if (sources) {
            Key(out, "source");
            String(out, SourceWithLineEnds(module.source, crlf));
        }
        out += "}";
    }
    out += project.modules.empty() ? "]" : "\n]";
    Key(out, "log");
    out += "[";
    for (size_t i = 0; i < project.log.size(); ++i) {
        if (i > 0)
            out += ", ";
        String(out, project.log[i]);
    }
    out += "]}\n";
    return out;
}

bool WriteVbaFolder(const VbaProject& project, const std::string& folder, bool crlf, std::string& error)
{
    const std::vector<std::string> files = VbaModuleFileNames(project);
    for (size_t i = 0; i < project.modules.size(); ++i) {
        const VbaModule& module = project.modules[i];
        // A module without stored source gets no file but keeps its name slot, so files[i] still
        // lines up with module i.
        if (!module.sourceStored)
            continue;
        if (!WriteFile(folder + "/" + files[i], SourceWithLineEnds(module.source, crlf), error))
            return false;
    }
    // project.json is written last, after every module file has been written.
    return WriteFile(folder + "/project.json", VbaProjectJson(project, false, crlf), error);
}
