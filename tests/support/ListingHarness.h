#pragma once
// A frame core on the headless user interface with a reader ready for the listing steps:
// either the in-memory reader with a synthetic catalog, or the reader of a real file opened
// as the scan driver opens it. The "Tables" root is in place, as the scan driver leaves it.

#include <memory>
#include <string>

#include "tests/support/FakeCatalogReader.h"
#include "catalog/FrameCore.h"
#include "catalog/HeadlessUi.h"
#include "reader/SelectReader.h"
#include "reader/TextUtil.h"

// One row of the synthetic object catalog (columns Id, Name, Type, Flags).
inline FakeRow CatalogRow(int id, std::u16string name, int type = 1, int flags = 0, bool deleted = false)
{
    FakeRow row;
    row.cells = {Utf8ToU16(std::to_string(id)), std::move(name), Utf8ToU16(std::to_string(type)),
                 Utf8ToU16(std::to_string(flags))};
    row.deleted = deleted;
    return row;
}

inline FakeTable CatalogTable(std::vector<std::optional<FakeRow>> rows)
{
    FakeTable table;
    table.columns = {u"Id", u"Name", u"Type", u"Flags"};
    table.pages.push_back(std::move(rows));
    return table;
}

class CListingHarness {
public:
    // In-memory reader of the given generation.
    explicit CListingHarness(int generation = 4)
    {
        auto reader = std::make_unique<CFakeCatalogReader>(generation);
        fake = reader.get();
        Install(std::move(reader), generation);
    }

    // The reader of a real file (Auto Detect); ok() tells whether it opened.
    explicit CListingHarness(const std::string& path)
    {
        CReadOnlyFile probe;
        if (probe.Open(path) != CReadOnlyFile::OpenResult::Ok)
            return;
        SelectReaderResult selected = SelectReader(probe, VERSION_AUTO_DETECT);
        probe.Close();
        if (!selected.reader || !selected.reader->OpenFile(path))
            return;
        Install(std::move(selected.reader), selected.fileVersion);
        m_bOk = true;
    }

    bool ok() const { return m_bOk; }

    // Plain tables (no columns, no rows) on the given definition pages.
    void AddTables(std::initializer_list<int32_t> pages)
    {
        for (int32_t page : pages)
            fake->tables[page];
    }

    // The Standard Mode listing steps, as the scan worker runs them.
    void ListStandard()
    {
        core.SearchTableCatalog(1);
        core.ListTables(1);
    }

    std::string Tree() { return U16ToUtf8(DumpTree(ui)); }

    // Texts of the children of an item, top down.
    std::vector<std::string> ChildTexts(TreeItem parent)
    {
        std::vector<std::string> texts;
        for (TreeItem item : ui.TreeGetChildren(parent))
            texts.push_back(U16ToUtf8(ui.TreeGetText(item)));
        return texts;
    }

    CHeadlessUi ui;
    CFrameCore core{ui};
    CFakeCatalogReader* fake = nullptr;

private:
    void Install(std::unique_ptr<MdbParent> reader, int fileVersion)
    {
        core.SetReader(std::move(reader));
        core.Reader()->m_pFrame = &core;
        core.m_nRunFileVersion = static_cast<uint8_t>(fileVersion);
        core.Options().mode = 1;
        core.Options().fileVersion = fileVersion;
        core.SetTreeRoots(ui.TreeInsertFirst(TREE_ROOT, u"Tables"));
        m_bOk = true;
    }

    bool m_bOk = false;
};
