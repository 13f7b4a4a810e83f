#include "export/DelimitedWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include "export/FieldWriters.h"
#include "reader/TextUtil.h"

std::u16string SafeFileName(const std::u16string& name)
{
    std::u16string out;
    for (char16_t c : name)
        out.push_back(c < 0x20 || c == 0x7F || c == u'/' || c == u'\\' || c == u':' ? u'_' : c);
    if (out.empty())
        out = u"table";
    if (out[0] == u'.')
        out.insert(out.begin(), u'_');
    out.resize(Utf8FittingUnits(out, 200));
    // A name that ends in a lone high half of a surrogate pair loses it.
    if (!out.empty() && out.back() >= 0xD800 && out.back() <= 0xDBFF)
        out.pop_back();
    return out;
}

void CDelimitedWriter::PutField(std::u16string_view text, bool endOfLine)
{
    CStringSink line(m_strLine);
    if (m_bTabs)
        PutTsvField(line, text);
    else
        PutCsvField(line, text);
    m_strLine.push_back(endOfLine ? '\n' : Separator());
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
    for (size_t c = 0; c < t.columns.size(); ++c)
        PutField(t.columns[c].name, c + 1 == t.columns.size());
    if (t.columns.empty())
        m_strLine.push_back('\n');
    return Put(m_strLine);
}

bool CDelimitedWriter::WriteRow(const std::vector<DataValue>& values)
{
    m_strLine.clear();
    for (size_t c = 0; c < values.size(); ++c) {
        const bool last = c + 1 == values.size();
        if (values[c].kind == DataKind::Null)
            m_strLine.push_back(last ? '\n' : Separator());  // null: an empty field, not even quoted
        else
            PutField(DataValueText(values[c]), last);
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
