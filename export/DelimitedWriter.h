#pragma once
// The CSV and TSV folder target: one UTF-8 file per table with a heading line (CSV as RFC
// 4180 with every text field quoted and null as an empty unquoted field; TSV with tab, CR, LF
// and backslash written as \t, \r, \n, \\), and queries.sql with the rebuilt SQL. The deleted
// and orphaned rows of a table go into a file of their own, "NAME (deleted rows).csv", made at
// the first such row.

#include <cstdio>
#include <memory>
#include <string>

#include "export/ExportWriter.h"

class CDelimitedWriter : public IExportWriter {
public:
    // Bytes of each file's output buffer: the lines go out in large writes.
    static constexpr size_t kBufferBytes = size_t{1} << 20;

    // `folder` exists and is empty; `tabs` chooses TSV.
    CDelimitedWriter(std::string folder, bool tabs);
    ~CDelimitedWriter() override;

    bool Begin(const ExportSchema& schema) override;
    bool BeginTable(size_t table) override;
    bool WriteRow(const std::vector<DataValue>& values) override;
    bool EndTable() override;
    bool Finish() override;

private:
    // One file being written, with its output buffer.
    struct OpenFile {
        FILE* file = nullptr;
        std::unique_ptr<char[]> buffer;  // the stream's buffer (it goes after the stream)
    };

    // Creates the file `name` (a name from FileNames) in the folder and writes the heading.
    bool Create(OpenFile& out, const std::u16string& name, const ExportTable& table);
    bool PutLine(OpenFile& out);
    bool Close(OpenFile& out);
    // One field of the line: the text as a CSV or TSV field (FieldWriters.h), followed by the
    // separator or, with `endOfLine`, a line feed.
    void PutField(std::u16string_view text, bool endOfLine);
    char Separator() const { return m_bTabs ? '\t' : ','; }

    std::string m_strFolder;
    bool m_bTabs;
    const ExportSchema* m_pSchema = nullptr;
    size_t m_nTable = 0;
    // Per table: the file names (without ending) of its rows and of its deleted rows, unique
    // without regard to case, all chosen before the first file is made.
    std::vector<std::pair<std::u16string, std::u16string>> m_fileNames;
    OpenFile m_live;     // the current table's file
    OpenFile m_deleted;  // its file of deleted rows, once it has a row
    std::string m_strLine;
};

// A file name for a table name: path separators, control characters and ':' become '_',
// a leading '.' gets a '_' before it, the empty name becomes "table", and a name longer than
// 200 bytes of UTF-8 is cut; nothing can lead outside the folder.
std::u16string SafeFileName(const std::u16string& name);
