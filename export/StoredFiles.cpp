// Attachments and OLE objects out as files. A table is walked once for the row names (its
// primary key's values, else its line in the record grid) and its OLE objects; each attachment
// column's flat table is walked after it, and its rows are matched to the owning rows by key.

#include "export/StoredFiles.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "catalog/TableListRules.h"
#include "export/DelimitedWriter.h"
#include "export/FieldWriters.h"
#include "export/RowValues.h"
#include "reader/AttachmentData.h"
#include "reader/OleObject.h"
#include "reader/TextUtil.h"

namespace fs = std::filesystem;

namespace {

// Folds only A to Z, so letters outside ASCII compare as they stand: "É" and "é" stay two
// different names.
char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// Compares two names letter by letter under ASCII folding; used to match the requested column name
// against attachment and OLE columns.
bool SameName(const std::u16string& a, const std::u16string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

// What a written file needs to know of its owning row: its name, used for the row folder or the
// OLE file's stem, and its line, used in the manifest's source field.
struct OwnerRow {
    std::u16string name;  // ROW
    int64_t line = 0;     // 1-based line in the record grid
};

// Writes each file under the output folder and appends one manifest line per file. Open must come
// first, then any number of Put, then Close. Only the first failure's message is kept, and Close
// reports false once any step has failed.
class CFileSink {
public:
    CFileSink(std::string folder) : m_strFolder(std::move(folder)) {}

    bool Open()
    {
        m_pManifest.reset(std::fopen((m_strFolder + "/manifest.csv").c_str(), "wb"));
        if (!m_pManifest)
            return Fail("cannot write " + m_strFolder + "/manifest.csv");
        std::fputs("table,column,row,kind,file,size,source\n", m_pManifest.get());
        // Reserves the manifest's name among the top-level names (parent ""). A table listed as
        // Manifest.csv, if SafeFileName leaves it as it is, becomes the folder "Manifest (2).csv"
        // and cannot replace the manifest.
        m_taken[u""].Add(u"manifest.csv");
        return true;
    }

    // Writes `bytes` as `name` in the folder TABLE/COLUMN[/ROW] and lists it.
    bool Put(const std::u16string& table, const std::u16string& column, const OwnerRow& row, bool inRowFolder,
             const std::u16string& name, const char* kind, const std::vector<uint8_t>& bytes)
    {
        // The table folder is a child of the root and the column folder a child of the table
        // folder. Child caches both by their stored names, so every call for the same table and
        // column lands in the same folder, while two stored names that make the same safe name get
        // numbered apart.
        std::u16string relative = Child(u"", table) + u"/" + Child(Child(u"", table), column);
        std::u16string fileName;
        // Attachments get a folder per row, numbered apart among the column's row folders, and
        // their names are made unique inside that row folder. OLE objects go straight into the
        // column folder, numbered apart among the column's other objects.
        if (inRowFolder) {
            relative += u"/" + Child(relative, row.name);
            fileName = UniqueFileName(name, m_taken[relative]);
        } else {
            fileName = UniqueFileName(name, m_taken[relative]);
        }
        const fs::path folder = fs::path(m_strFolder) / fs::path(U16ToUtf8(relative));
        // Each folder is made once: most files go into a folder of their own, but a table's
        // OLE objects share one.
        if (m_made.insert(relative).second) {
            std::error_code error;
            // The error_code form keeps a failure from throwing; a folder that cannot be made
            // shows up as the fopen failure below.
            fs::create_directories(folder, error);
        }
        const fs::path path = folder / fs::path(U16ToUtf8(fileName));
        std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(path.c_str(), "wb"), std::fclose);
        // An empty value skips fwrite but still leaves an empty file. fclose takes the released
        // pointer so its result can be checked without the unique_ptr closing the file a second
        // time; on a failed write the unique_ptr still closes the file on return.
        if (!out || (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out.get()) != bytes.size()) ||
            std::fclose(out.release()) != 0)
            return Fail("cannot write " + path.string());
        std::string line;
        CStringSink sink(line);
        const std::u16string file = relative + u"/" + fileName;
        // The line gives the row's place in the record grid, which locates the row even when its
        // name came from the primary key.
        const std::u16string source = table + u" / " + column + u" / line " + DecimalText(row.line);
        const std::u16string fields[] = {table, column, row.name, Utf8ToU16(kind), file,
                                         DecimalText(static_cast<int64_t>(bytes.size())), source};
        // Each field goes through the CSV rules, with commas between fields and a newline after
        // the last.
        for (size_t i = 0; i < std::size(fields); ++i) {
            PutCsvField(sink, fields[i]);
            line.push_back(i + 1 < std::size(fields) ? ',' : '\n');
        }
        std::fwrite(line.data(), 1, line.size(), m_pManifest.get());
        ++m_nFiles;
        return true;
    }

    bool Close()
    {
        // Release before fclose so the unique_ptr does not close the file again; a failure from
        // Open or any Put already set the error, so the result is false then too.
        if (m_pManifest && std::fclose(m_pManifest.release()) != 0)
            return Fail("cannot write " + m_strFolder + "/manifest.csv");
        return m_strError.empty();
    }

    const std::string& Error() const { return m_strError; }
    uint64_t Files() const { return m_nFiles; }

private:
    // The safe, unique name of a child folder of `parent` (relative to OUT), kept for reuse.
    std::u16string Child(const std::u16string& parent, const std::u16string& name)
    {
        // The parent, a NUL (which no name holds once it is safe) and the stored name.
        std::u16string key;
        // The key uses the stored name, not the safe one, so the same stored name always gets back
        // the same folder name.
        key.reserve(parent.size() + 1 + name.size());
        key.append(parent).push_back(u'\0');
        key.append(name);
        if (auto it = m_children.find(key); it != m_children.end())
            return it->second;
        // Folder names share their parent's CFolderNames with the files written there, so a folder
        // and a file in one folder never get the same name.
        std::u16string safe = UniqueFileName(name, m_taken[parent]);
        m_children.emplace(key, safe);
        return safe;
    }
    // Always returns false so that callers can return its result directly.
    bool Fail(std::string error)
    {
        if (m_strError.empty())
            m_strError = std::move(error);
        return false;
    }

    std::string m_strFolder;
    std::unique_ptr<FILE, int (*)(FILE*)> m_pManifest{nullptr, std::fclose};
    // Names in use, keyed by the folder's path relative to the output folder; "" is the output
    // folder itself.
    std::unordered_map<std::u16string, CFolderNames> m_taken;  // by folder relative to OUT
    std::unordered_set<std::u16string> m_made;        // folders made, relative to OUT
    std::unordered_map<std::u16string, std::u16string> m_children;  // parent NUL name: the safe name
    std::string m_strError;
    uint64_t m_nFiles = 0;
};

// The columns of the table's primary key, as indexes among the grid's columns.
std::vector<size_t> PrimaryKeyColumns(const ScannedTable& table)
{
    // Reads only the first primary index. If any of its columns has no match among the table's
    // columns, the key is dropped and rows are named by their line instead. For example, a key on
    // ID and Sub in a table with no Sub column gives one match for two columns, so the result is
    // empty.
    std::vector<size_t> key;
    for (const ScannedIndex& index : table.indexes) {
        if (!index.primary)
            continue;
        for (const std::u16string& name : index.columns)
            for (size_t i = 0; i < table.columns.size(); ++i)
                if (table.columns[i].name == name)
                    key.push_back(i);
        if (key.size() != index.columns.size())
            key.clear();
        break;
    }
    return key;
}

// An empty requested column means every column.
bool Chosen(const StoredFilesRequest& request, const std::u16string& column)
{
    return request.column.empty() || SameName(request.column, column);
}

// One table: its OLE objects while its rows are walked, then its attachment columns.
bool ExtractTable(CFrameCore& core, const ScannedTable& table, const StoredFilesRequest& request, CFileSink& sink,
                  StoredFilesResult& result, const std::function<void(const std::u16string&)>& log)
{
    MdbParent& reader = *core.Reader();
    std::vector<const ComplexColumnLink*> attachments;
    // Keeps only attachment links of this table whose column is chosen; an attachment's position
    // in this list indexes both owners and attachmentColumns.
    for (const ComplexColumnLink* link : ComplexColumnsOf(core.FileComplexColumns(), table.page))
        if (link->kind == ComplexKind::Attachment && Chosen(request, link->column))
            attachments.push_back(link);
    std::vector<size_t> oleColumns;
    // Stays -1 when no table column has the attachment's name; such an attachment collects no
    // owner keys, so every one of its flat rows is passed over.
    std::vector<int> attachmentColumns(attachments.size(), -1);
    for (size_t i = 0; i < table.columns.size(); ++i) {
        if (table.columns[i].type == COL_OLE && Chosen(request, table.columns[i].name))
            oleColumns.push_back(i);
        for (size_t a = 0; a < attachments.size(); ++a)
            if (table.columns[i].name == attachments[a]->column)
                attachmentColumns[a] = static_cast<int>(i);
    }
    if (oleColumns.empty() && attachments.empty())
        return true;

    const std::vector<size_t> key = PrimaryKeyColumns(table);
    // Per attachment: the 32-bit key held in the row's complex cell, mapped to the row that holds
    // it.
    std::vector<std::map<int32_t, OwnerRow>> owners(attachments.size());
    CFrameCore::TableLoad load;
    load.page = table.page;
    load.includeDeleted = core.Options().showDeletedRecords == 1;
    int columnCount = 0;
    size_t taken = 0;
    // Records the counts that ReadRowValues needs for each row.
    load.begin = [&](const CFrameCore::TableColumns& columns) {
        columnCount = columns.columnCount;
        taken = static_cast<size_t>(columns.tableColumns);
        return columns.definitionRead;
    };
    std::vector<DataValue> values;
    int64_t line = 0;
    bool failed = false;
    load.cells = [&](RowCells& cells, int32_t page, int, RowStatus) {
        // The complex cells hold the key of their flat rows; read it before the row's values
        // release the cells.
        std::vector<std::pair<size_t, int32_t>> keys;
        for (size_t a = 0; a < attachments.size(); ++a) {
            const int col = attachmentColumns[a];
            // The cell must be present and hold at least the 4 bytes that ReadI32 reads; a row
            // without such a cell owns no attachments in that column.
            if (col >= 0 && static_cast<size_t>(col) < cells.size() && cells[static_cast<size_t>(col)].IsPresent() &&
                cells[static_cast<size_t>(col)].length >= 4)
                keys.emplace_back(a, ReadI32(cells[static_cast<size_t>(col)].data.get()));
        }
        values.resize(taken);
        // A row whose values cannot be read is skipped before the line counter moves, so lines
        // count only the rows that were read.
        if (!ReadRowValues(reader, cells, page, columnCount, values, taken))
            return CFrameCore::RowVerdict::Skipped;
        OwnerRow row;
        row.line = ++line;
        // Key values are joined with "_": ID 7 and Sub "x" give the row name "7_x".
        for (const size_t k : key) {
            if (!row.name.empty())
                row.name += u'_';
            row.name += k < values.size() ? DataValueText(values[k]) : std::u16string();
        }
        // Without a usable primary key, the row name is its line: the third row read is "3".
        if (key.empty())
            row.name = DecimalText(line);
        for (const auto& [a, value] : keys)
            owners[a].emplace(value, row);
        for (const size_t col : oleColumns) {
            // Only non-empty binary values are unwrapped; null and empty cells write nothing.
            if (col >= values.size() || values[col].kind != DataKind::Binary || values[col].bytes.empty())
                continue;
            const OleContent content = UnwrapOleObject(values[col].bytes.data(), values[col].bytes.size());
            const std::u16string& column = table.columns[col].name;
            if (!content.problem.empty()) {
                // A damaged object is counted and logged, then still written with whatever bytes
                // the unwrapping gave.
                ++result.damaged;
                log(table.listedName + u", " + column + u", row " + row.name + u": " + Utf8ToU16(content.problem));
            }
            // A package keeps its own file name; any other object is named after its row.
            const std::u16string name =
                content.fileName.empty() ? row.name + u"." + Utf8ToU16(content.extension) : content.fileName;
            // The failure is carried out through `failed`, and Stop ends the load at this row.
            if (!sink.Put(table.listedName, column, row, false, name, "ole", content.bytes)) {
                failed = true;
                return CFrameCore::RowVerdict::Stop;
            }
        }
        return CFrameCore::RowVerdict::Listed;
    };
    // This walk must finish before the attachments below, because it fills the owners maps they
    // look up.
    core.LoadTable(load);
    if (failed)
        return false;

    for (size_t a = 0; a < attachments.size(); ++a) {
        const ComplexColumnLink& link = *attachments[a];
        // FlatColumnIndex gives -1 when the flat table has no such column; both indexes are
        // checked before use.
        const int dataCol = FlatColumnIndex(link, u"FileData");
        const int nameCol = FlatColumnIndex(link, u"FileName");
        core.WalkFlatRows(link, [&](int32_t owner, std::vector<DataValue>& flat) {
            const auto found = owners[a].find(owner);
            // A flat row whose owner key matched no row that was read is passed over without being
            // counted.
            if (found == owners[a].end())
                return true;
            const OwnerRow& row = found->second;
            const std::u16string stored = nameCol >= 0 ? DataValueText(flat[static_cast<size_t>(nameCol)]) : u"";
            AttachmentFile file;
            if (dataCol >= 0 && flat[static_cast<size_t>(dataCol)].kind == DataKind::Binary) {
                const std::vector<uint8_t>& bytes = flat[static_cast<size_t>(dataCol)].bytes;
                file = DecodeAttachmentData(bytes.data(), bytes.size());
            } else {
                // A missing data column or a value that is not binary counts as a damaged
                // attachment.
                file.problem = "the attachment holds no data";
            }
            if (!file.ok) {
                ++result.damaged;
                log(table.listedName + u", " + link.column + u", row " + row.name + u", " + stored + u": " +
                    Utf8ToU16(file.problem));
            }
            // A damaged attachment with no bytes is only logged; one that kept some bytes is
            // written in part.
            if (!file.ok && file.bytes.empty())
                return true;
            // A blank stored name falls back to "attachment"; repeats inside one row folder become
            // "attachment (2)" and so on.
            if (!sink.Put(table.listedName, link.column, row, true, stored.empty() ? u"attachment" : stored,
                          "attachment", file.bytes)) {
                failed = true;
                return false;
            }
            return true;
        });
        if (failed)
            return false;
    }
    return true;
}

bool OwnedFlatTable(CFrameCore& core, int32_t page)
{
    return IsOwnedFlatTable(page, core.FileComplexColumns(), core.Result().tables, core.m_catalogNamedPages);
}

}  // namespace

std::u16string CFolderNames::Folded(std::u16string name)
{
    for (char16_t& c : name)
        c = AsciiLower(c);
    return name;
}

std::u16string UniqueFileName(const std::u16string& stored, CFolderNames& taken)
{
    const std::u16string safe = SafeFileName(stored);
    const size_t dot = safe.rfind(u'.');
    // A dot at position 0 does not start an extension: ".profile" is all stem, and its repeat
    // becomes ".profile (2)".
    const bool hasExtension = dot != std::u16string::npos && dot > 0;
    const std::u16string stem = hasExtension ? safe.substr(0, dot) : safe;
    const std::u16string extension = hasExtension ? safe.substr(dot) : std::u16string();
    std::u16string name = safe;
    // Example: with "a.txt" and "a (2).txt" both taken, a third "a.txt" tries 2, finds it taken,
    // and gets "a (3).txt"; the counter is left at 4 for the next repeat.
    if (taken.Has(name)) {
        // Names are only ever added, so a number tried once stays taken: each repeat goes on
        // from where the last one stopped.
        int& next = taken.NextNumber(safe);
        do
            name = stem + u" (" + DecimalText(next++) + u")" + extension;
        while (taken.Has(name));
    }
    // The result is added so that the next call into the same folder sees it.
    taken.Add(name);
    return name;
}

std::u16string UniqueFileName(const std::u16string& stored, std::vector<std::u16string>& taken)
{
    // The counters are built fresh on each call, so every repeat starts trying from 2 and the loop
    // steps past numbers already in `taken`.
    CFolderNames names;
    for (const std::u16string& name : taken)
        names.Add(name);
    std::u16string name = UniqueFileName(stored, names);
    taken.push_back(name);
    return name;
}

StoredFilesResult ExtractStoredFiles(CFrameCore& core, const StoredFilesRequest& request,
                                     const std::function<void(const std::u16string&)>& log)
{
    StoredFilesResult result;
    CFileSink sink(request.folder);
    // Without a manifest nothing is written, and the result carries the reason with ok false.
    if (!sink.Open()) {
        result.error = sink.Error();
        return result;
    }
    // Saves the running state and sets it to 1; the loop below ends once anything changes it from
    // 1, and the saved state is restored afterwards.
    const int wasRunning = core.IsRunning();
    core.SetRunning(1);
    bool ok = true;
    for (const ScannedTable& table : core.Result().tables) {
        if (!request.tables.empty()) {
            bool wanted = false;
            // Listed names are compared exactly, letter case included.
            for (const std::u16string& name : request.tables)
                wanted = wanted || name == table.listedName;
            if (!wanted)
                continue;
        }
        // A flat table's files are written under the column that owns it; only when that
        // table is gone (a damaged catalog) does the flat table stand for itself.
        if (!table.definitionRead || OwnedFlatTable(core, table.page))
            continue;
        core.ShowCaption(table.listedName);
        // The walk stops at the first table that fails to write or the first stop of the run.
        if (!ExtractTable(core, table, request, sink, result, log) || core.IsRunning() != 1) {
            ok = false;
            break;
        }
    }
    core.SetRunning(wasRunning);
    // Close runs first, so the manifest is closed even after a failure.
    ok = sink.Close() && ok;
    result.files = sink.Files();
    result.error = sink.Error();
    // The result is ok only when every table was walked without a stop and no write failed.
    result.ok = ok && result.error.empty();
    return result;
}
