// The VBA project of the scanned file, from the system table that holds it:
//
//   MSysAccessStorage (Access 2002-2003 .mdb, every .accdb): one row per storage or stream of
//     a compound storage, Id, ParentId, Name, Type (1 storage, 2 stream) and Lv (the stream's
//     bytes, a long binary value); the row "MSysAccessStorage_ROOT" is the root.
//   MSysAccessObjects (Access 2000 format): ID and Data (up to 3992 bytes in the row); the Data
//     values in ID order make one compound file, whose signature lies near the start of the
//     concatenation (the first row holds a header of its own).
//   MSysModules2 (Access 97): another layout, not decoded; the modules are listed only.

#include <algorithm>
#include <map>
#include <set>

#include "catalog/FrameCore.h"
#include "reader/CompoundFile.h"
#include "reader/DataValue.h"
#include "reader/TextUtil.h"

namespace {

constexpr int32_t kStorageRowType = 1;
constexpr int32_t kStreamRowType = 2;
constexpr int kMaxStorageDepth = 32;
const char16_t* const kStorageRootName = u"MSysAccessStorage_ROOT";

struct StorageRow {
    int32_t parent = 0;
    std::u16string name;
    int32_t type = 0;
    std::vector<uint8_t> bytes;
};

// The column of that name among the headings; -1 when there is none.
int ColumnNamed(const std::vector<std::u16string>& headings, std::u16string_view name)
{
    for (size_t i = 0; i < headings.size(); ++i)
        if (SameStorageName(headings[i], name))
            return static_cast<int>(i);
    return -1;
}

int64_t IntegerOf(MdbParent& reader, int col, RowCells& cells, int32_t page)
{
    if (col < 0 || static_cast<size_t>(col) >= cells.size())
        return 0;
    const DataValue value = ReadDataValue(reader, col, cells, page);
    return value.kind == DataKind::Integer ? value.integer : 0;
}

// The bytes of a binary column: a long binary (OLE) value followed through its reference, any
// other binary value (MSysAccessObjects' Data, type 11h, holds up to 3992 bytes in the row) as
// the row holds it. None when the value cannot be read.
std::vector<uint8_t> BinaryOf(MdbParent& reader, int col, RowCells& cells, int32_t page)
{
    std::vector<uint8_t> bytes;
    if (col < 0 || static_cast<size_t>(col) >= cells.size() || !cells[static_cast<size_t>(col)].IsPresent())
        return bytes;
    RowCell& cell = cells[static_cast<size_t>(col)];
    const bool longValue = static_cast<size_t>(col) < reader.Columns().size() &&
                           reader.Columns()[static_cast<size_t>(col)].TypeCode() == COL_OLE;
    if ((!longValue || reader.ReadLongBinary(col, cells, page)) && cell.data != nullptr && cell.length > 0)
        bytes.assign(cell.data.get(), cell.data.get() + cell.length);
    reader.FreeBuffer(cell.data);
    return bytes;
}

void AddChildren(StorageNode& node, int32_t id, const std::multimap<int32_t, int32_t>& children,
                 std::map<int32_t, StorageRow>& rows, std::set<int32_t>& used, int depth,
                 std::vector<std::string>& log)
{
    if (depth > kMaxStorageDepth) {
        log.push_back("MSysAccessStorage: storages nest too deep");
        return;
    }
    const auto [first, last] = children.equal_range(id);
    for (auto it = first; it != last; ++it) {
        if (!used.insert(it->second).second) {
            log.push_back("MSysAccessStorage: row " + std::to_string(it->second) + " is reached twice");
            continue;
        }
        StorageRow& row = rows[it->second];
        StorageNode child;
        child.name = row.name;
        child.stream = row.type == kStreamRowType;
        if (child.stream)
            child.bytes = std::move(row.bytes);
        else if (row.type == kStorageRowType)
            AddChildren(child, it->second, children, rows, used, depth + 1, log);
        else
            continue;
        node.children.push_back(std::move(child));
    }
}

}  // namespace

bool CFrameCore::ReadAccessStorageRows(StorageNode& root, std::vector<std::string>& log)
{
    MdbParent& reader = *m_pReader;
    std::map<int32_t, StorageRow> rows;
    int idCol = -1, parentCol = -1, nameCol = -1, typeCol = -1, lvCol = -1;
    TableLoad load;
    load.page = m_nAccessStoragePage;
    load.begin = [&](const TableColumns& columns) {
        idCol = ColumnNamed(columns.headings, u"Id");
        parentCol = ColumnNamed(columns.headings, u"ParentId");
        nameCol = ColumnNamed(columns.headings, u"Name");
        typeCol = ColumnNamed(columns.headings, u"Type");
        lvCol = ColumnNamed(columns.headings, u"Lv");
        if (columns.definitionRead && idCol >= 0 && parentCol >= 0 && nameCol >= 0 && typeCol >= 0)
            return true;
        log.push_back("MSysAccessStorage: its definition cannot be read");
        return false;
    };
    load.cells = [&](RowCells& cells, int32_t page, int, RowStatus) {
        const int64_t id = IntegerOf(reader, idCol, cells, page);
        StorageRow row;
        row.parent = static_cast<int32_t>(IntegerOf(reader, parentCol, cells, page));
        row.type = static_cast<int32_t>(IntegerOf(reader, typeCol, cells, page));
        row.name = ReadDataValue(reader, nameCol, cells, page).text;
        if (row.type == kStreamRowType)
            row.bytes = BinaryOf(reader, lvCol, cells, page);
        if (!rows.emplace(static_cast<int32_t>(id), std::move(row)).second)
            log.push_back("MSysAccessStorage: id " + std::to_string(id) + " repeats");
        return RowVerdict::Listed;
    };
    LoadTable(load);

    std::multimap<int32_t, int32_t> children;
    int32_t rootId = 0;
    bool rootFound = false;
    for (const auto& [id, row] : rows) {
        if (row.name == kStorageRootName && !rootFound) {
            rootId = id;
            rootFound = true;
        } else {
            children.emplace(row.parent, id);
        }
    }
    if (!rootFound) {
        log.push_back("MSysAccessStorage: no row \"MSysAccessStorage_ROOT\"");
        return false;
    }
    std::set<int32_t> used{rootId};
    root = StorageNode{};
    root.name = kStorageRootName;
    AddChildren(root, rootId, children, rows, used, 0, log);
    return true;
}

bool CFrameCore::ReadAccessObjectsRows(StorageNode& root, std::vector<std::string>& log)
{
    MdbParent& reader = *m_pReader;
    std::map<int64_t, std::vector<uint8_t>> pieces;
    int idCol = -1, dataCol = -1;
    TableLoad load;
    load.page = m_nAccessObjectsPage;
    load.begin = [&](const TableColumns& columns) {
        idCol = ColumnNamed(columns.headings, u"ID");
        dataCol = ColumnNamed(columns.headings, u"Data");
        if (columns.definitionRead && idCol >= 0 && dataCol >= 0)
            return true;
        log.push_back("MSysAccessObjects: its definition cannot be read");
        return false;
    };
    load.cells = [&](RowCells& cells, int32_t page, int, RowStatus) {
        const int64_t id = IntegerOf(reader, idCol, cells, page);
        if (!pieces.emplace(id, BinaryOf(reader, dataCol, cells, page)).second)
            log.push_back("MSysAccessObjects: ID " + std::to_string(id) + " repeats");
        return RowVerdict::Listed;
    };
    LoadTable(load);
    std::vector<uint8_t> whole;
    for (const auto& [id, bytes] : pieces)
        whole.insert(whole.end(), bytes.begin(), bytes.end());
    const size_t start = FindCompoundFileSignature(whole.data(), whole.size());
    if (start == whole.size()) {
        log.push_back("MSysAccessObjects: no compound file in its rows");
        return false;
    }
    return ReadCompoundFile(whole.data() + start, whole.size() - start, root, log);
}

const VbaProject& CFrameCore::FileVbaProject()
{
    if (m_pVbaProject)
        return *m_pVbaProject;
    m_pVbaProject = std::make_unique<VbaProject>();
    VbaProject& project = *m_pVbaProject;
    if (!m_pReader || !m_result.scanned) {
        project.note = "no file has been scanned";
        return project;
    }
    const int32_t currentTable = m_nCurrentTablePage;
    // The rows are walked as a table load walks them, which runs while the running flag is set.
    const int wasRunning = IsRunning();
    SetRunning(1);
    std::vector<std::string> log;
    StorageNode root;
    const StorageNode* storage = nullptr;
    if (m_nAccessStoragePage > 0 && ReadAccessStorageRows(root, log))
        storage = FindVbaStorage(root);
    StorageNode compound;
    if (storage == nullptr && m_nAccessObjectsPage > 0 && ReadAccessObjectsRows(compound, log))
        storage = FindVbaStorage(compound);
    if (storage != nullptr) {
        project = ReadVbaProject(*storage);
    } else if (m_pReader->Generation() == 3) {
        project.note = "Access 97 keeps its modules in a layout that is not decoded: the modules are listed, "
                       "their code is not recovered";
    } else {
        project.note = "the file holds no VBA project";
    }
    project.log.insert(project.log.begin(), log.begin(), log.end());
    if (project.compiledOnly)
        project.note = "the file keeps no VBA source (a compiled .mde or .accde file): only compiled code";
    for (const std::string& line : project.log)
        AppendLog(u"VBA: " + Utf8ToU16(line));
    SetRunning(wasRunning);
    if (currentTable > 0)
        RestoreCurrentTable(currentTable);
    return project;
}
