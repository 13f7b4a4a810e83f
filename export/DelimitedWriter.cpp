/*
 * Writes a save as a folder of delimited files: one CSV or TSV per table, a second file for its
 * deleted rows, and queries.sql. Begin fixes every file name first. Then each table runs
 * BeginTable, WriteRow for each row, and EndTable. Finish comes last and reuses the live file
 * slot. Each line is built in m_strLine and written to the open file in one call.
 */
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
    // A leading dot would give a hidden file, or the names . and .., so it is kept behind an
    // underscore.
    if (out[0] == u'.')
        out.insert(out.begin(), u'_');
    // The name is cut to the units Utf8FittingUnits allows for 200, which can split a surrogate
    // pair at the end.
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
    // Files still open here are closed without checking for write errors; only Close reports them.
    for (OpenFile* out : {&m_live, &m_deleted})
        if (out->file != nullptr)
            std::fclose(out->file);
}

bool CDelimitedWriter::PutLine(OpenFile& out)
{
    if (std::fwrite(m_strLine.data(), 1, m_strLine.size(), out.file) != m_strLine.size())
        return Fail("a file of the folder could not be written");
    return true;
}

bool CDelimitedWriter::Close(OpenFile& out)
{
    if (out.file == nullptr)
        return true;
    // fsync pushes the data to disk, so a write error surfaces here instead of being lost. The
    // file is closed and set to null even on failure, so it is never closed twice.
    const bool ok = std::fflush(out.file) == 0 && ::fsync(fileno(out.file)) == 0 && !std::ferror(out.file);
    const bool closed = std::fclose(out.file) == 0;
    out.file = nullptr;
    return ok && closed ? true : Fail("a file of the folder could not be written");
}

bool CDelimitedWriter::Create(OpenFile& out, const std::u16string& name, const ExportTable& table)
{
    const std::string path = m_strFolder + "/" + U16ToUtf8(name);
    // O_EXCL makes an existing file an error instead of overwriting it. O_NOFOLLOW refuses a
    // symbolic link as the final name.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0 || (out.file = ::fdopen(fd, "wb")) == nullptr) {
        if (fd >= 0)
            ::close(fd);
        return Fail("cannot create " + path);
    }
    // The buffer is allocated once per slot and reused by every later file. setvbuf must come
    // before any output on the stream.
    if (!out.buffer)
        out.buffer = std::make_unique<char[]>(kBufferBytes);
    std::setvbuf(out.file, out.buffer.get(), _IOFBF, kBufferBytes);
    m_strLine.clear();
    for (size_t c = 0; c < table.columns.size(); ++c)
        PutField(table.columns[c].name, c + 1 == table.columns.size());
    // A table with no columns still gets a header line, as an empty line.
    if (table.columns.empty())
        m_strLine.push_back('\n');
    return PutLine(out);
}

bool CDelimitedWriter::Begin(const ExportSchema& schema)
{
    m_pSchema = &schema;
    // "queries" starts out taken, so no table file gets the base name that Finish uses for
    // queries.sql.
    std::vector<std::u16string> taken{u"queries"};
    m_fileNames.clear();
    for (const ExportTable& table : schema.tables)
        m_fileNames.emplace_back(UniqueName(SafeFileName(table.name), taken), std::u16string());
    // The files of deleted rows take their names after every table's own.
    for (size_t t = 0; t < schema.tables.size(); ++t)
        if (!schema.tables[t].deletedRowsName.empty())
            m_fileNames[t].second = UniqueName(SafeFileName(schema.tables[t].deletedRowsName), taken);
    return true;
}

bool CDelimitedWriter::BeginTable(size_t table)
{
    m_nTable = table;
    const ExportTable& t = m_pSchema->tables[table];
    const std::u16string& base = m_fileNames[table].first;
    const std::u16string fileName = base + (m_bTabs ? u".tsv" : u".csv");
    if (base != t.name)
        Log(u"Table " + t.name + u" is saved as " + fileName + u".");
    return Create(m_live, fileName, t);
}

bool CDelimitedWriter::WriteRow(const std::vector<DataValue>& values)
{
    const ExportTable& t = m_pSchema->tables[m_nTable];
    const bool deleted = IsDeletedRow(t, values);
    // The deleted-rows file is created only when the first deleted row arrives, so a table without
    // deleted rows gets no such file.
    if (deleted && m_deleted.file == nullptr) {
        const ExportTable rows = DeletedRowsTable(t);
        const std::u16string& base = m_fileNames[m_nTable].second;
        const std::u16string fileName = base + (m_bTabs ? u".tsv" : u".csv");
        if (base != rows.name)
            Log(u"Table " + rows.name + u" is saved as " + fileName + u".");
        if (!Create(m_deleted, fileName, rows))
            return false;
    }
    // A live row leaves out the status that follows the table's columns.
    const size_t count = deleted ? values.size() : std::min(values.size(), t.columns.size());
    m_strLine.clear();
    for (size_t c = 0; c < count; ++c) {
        const bool last = c + 1 == count;
        if (values[c].kind == DataKind::Null)
            m_strLine.push_back(last ? '\n' : Separator());  // null: an empty field, not even quoted
        else
            PutField(DataValueText(values[c]), last);
    }
    if (count == 0)
        m_strLine.push_back('\n');
    return PutLine(deleted ? m_deleted : m_live);
}

bool CDelimitedWriter::EndTable()
{
    // Both files are closed even if the first close fails, and the result reports either failure.
    const bool live = Close(m_live);
    return Close(m_deleted) && live;
}

bool CDelimitedWriter::Finish()
{
    const std::string path = m_strFolder + "/queries.sql";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    // queries.sql is opened in the m_live slot, which EndTable has already closed.
    if (fd < 0 || (m_live.file = ::fdopen(fd, "wb")) == nullptr) {
        if (fd >= 0)
            ::close(fd);
        return Fail("cannot create " + path);
    }
    if (!m_live.buffer)
        m_live.buffer = std::make_unique<char[]>(kBufferBytes);
    std::setvbuf(m_live.file, m_live.buffer.get(), _IOFBF, kBufferBytes);
    for (const ExportQuery& query : m_pSchema->queries) {
        // The name goes on a comment line of its own; a line break in it would end the comment.
        std::u16string name = query.name;
        for (char16_t& c : name)
            if (c == u'\n' || c == u'\r')
                c = u' ';
        m_strLine = "-- " + U16ToUtf8(name) + "\n" + U16ToUtf8(query.sql) + "\n\n";
        if (!PutLine(m_live))
            return false;
    }
    return Close(m_live);
}
