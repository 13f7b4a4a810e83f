#include "DelimitedWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include "TextUtil.h"

namespace {

void PutUtf8(std::string& out, std::u16string_view text)
{
    out += U16ToUtf8(text);
}

}  // namespace

std::u16string SafeFileName(const std::u16string& name)
{
    std::u16string out;
    for (char16_t c : name)
        out.push_back(c < 0x20 || c == 0x7F || c == u'/' || c == u'\\' || c == u':' ? u'_' : c);
    if (out.empty())
        out = u"table";
    if (out[0] == u'.')
        out.insert(out.begin(), u'_');
    while (U16ToUtf8(out).size() > 200)
        out.pop_back();
    // A cut between the halves of a surrogate pair leaves a lone high half.
    if (!out.empty() && out.back() >= 0xD800 && out.back() <= 0xDBFF)
        out.pop_back();
    return out;
}

void CDelimitedWriter::WriteCsvField(std::string& out, std::u16string_view text, bool endOfLine)
{
    out.push_back('"');
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'"') {
            PutUtf8(out, text.substr(start, i + 1 - start));
            out.push_back('"');
            start = i + 1;
        }
    }
    PutUtf8(out, text.substr(start));
    out.push_back('"');
    out.push_back(endOfLine ? '\n' : ',');
}

void CDelimitedWriter::WriteTsvField(std::string& out, std::u16string_view text, bool endOfLine)
{
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const char* escape = c == u'\t' ? "\\t" : c == u'\n' ? "\\n" : c == u'\r' ? "\\r" : c == u'\\' ? "\\\\" : nullptr;
        if (escape != nullptr) {
            PutUtf8(out, text.substr(start, i - start));
            out += escape;
            start = i + 1;
        }
    }
    PutUtf8(out, text.substr(start));
    out.push_back(endOfLine ? '\n' : '\t');
}

CDelimitedWriter::CDelimitedWriter(std::string folder, bool tabs) : m_strFolder(std::move(folder)), m_bTabs(tabs) {}

CDelimitedWriter::~CDelimitedWriter()
{
    if (m_pFile != nullptr)
        std::fclose(m_pFile);
}

bool CDelimitedWriter::Put(const std::string& text)
{
    if (std::fwrite(text.data(), 1, text.size(), m_pFile) != text.size())
        return Fail("a file of the folder could not be written");
    return true;
}

bool CDelimitedWriter::CloseFile()
{
    if (m_pFile == nullptr)
        return true;
    const bool ok = std::fflush(m_pFile) == 0 && ::fsync(fileno(m_pFile)) == 0 && !std::ferror(m_pFile);
    const bool closed = std::fclose(m_pFile) == 0;
    m_pFile = nullptr;
    return ok && closed ? true : Fail("a file of the folder could not be written");
}

bool CDelimitedWriter::Begin(const ExportSchema& schema)
{
    m_pSchema = &schema;
    m_fileNames = {u"queries"};
    return true;
}

bool CDelimitedWriter::BeginTable(size_t table)
{
    const ExportTable& t = m_pSchema->tables[table];
    const std::u16string safe = SafeFileName(t.name);
    const std::u16string base = UniqueName(safe, m_fileNames);
    const std::u16string fileName = base + (m_bTabs ? u".tsv" : u".csv");
    if (base != t.name)
        Log(u"Table " + t.name + u" is saved as " + fileName + u".");
    const std::string path = m_strFolder + "/" + U16ToUtf8(fileName);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0 || (m_pFile = ::fdopen(fd, "wb")) == nullptr) {
        if (fd >= 0)
            ::close(fd);
        return Fail("cannot create " + path);
    }
    if (!m_pBuffer)
        m_pBuffer = std::make_unique<char[]>(kBufferBytes);
    std::setvbuf(m_pFile, m_pBuffer.get(), _IOFBF, kBufferBytes);
    m_strLine.clear();
    for (size_t c = 0; c < t.columns.size(); ++c) {
        const bool last = c + 1 == t.columns.size();
        if (m_bTabs)
            WriteTsvField(m_strLine, t.columns[c].name, last);
        else
            WriteCsvField(m_strLine, t.columns[c].name, last);
    }
    if (t.columns.empty())
        m_strLine.push_back('\n');
    return Put(m_strLine);
}

bool CDelimitedWriter::WriteRow(const std::vector<CDataValue>& values)
{
    m_strLine.clear();
    for (size_t c = 0; c < values.size(); ++c) {
        const bool last = c + 1 == values.size();
        if (values[c].kind == DataKind::Null) {
            m_strLine.push_back(last ? '\n' : (m_bTabs ? '\t' : ','));
            continue;
        }
        const std::u16string text = DataValueText(values[c]);
        if (m_bTabs)
            WriteTsvField(m_strLine, text, last);
        else
            WriteCsvField(m_strLine, text, last);
    }
    if (values.empty())
        m_strLine.push_back('\n');
    return Put(m_strLine);
}

bool CDelimitedWriter::EndTable()
{
    return CloseFile();
}

bool CDelimitedWriter::Finish()
{
    const std::string path = m_strFolder + "/queries.sql";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0 || (m_pFile = ::fdopen(fd, "wb")) == nullptr) {
        if (fd >= 0)
            ::close(fd);
        return Fail("cannot create " + path);
    }
    if (!m_pBuffer)
        m_pBuffer = std::make_unique<char[]>(kBufferBytes);
    std::setvbuf(m_pFile, m_pBuffer.get(), _IOFBF, kBufferBytes);
    for (const ExportQuery& query : m_pSchema->queries) {
        // The name goes on a comment line of its own; a line break in it would end the comment.
        std::u16string name = query.name;
        for (char16_t& c : name)
            if (c == u'\n' || c == u'\r')
                c = u' ';
        if (!Put("-- " + U16ToUtf8(name) + "\n" + U16ToUtf8(query.sql) + "\n\n"))
            return false;
    }
    return CloseFile();
}
