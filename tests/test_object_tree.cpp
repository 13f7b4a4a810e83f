// The application objects in the "Folder List": their groups below the others, in the order
// FORMS, REPORTS, MACROS, MODULES and absent when empty; a click on a module or on a form or
// report with a code module shows the source where a query's SQL shows, with its line count.

#include <gtest/gtest.h>

#include "reader/TextUtil.h"
#include "tests/support/ScanSession.h"
#include "tests/support/TestData.h"

namespace {

// Returns the texts of the root's children in tree order, so the test can check where the object
// groups sit relative to the others.
std::vector<std::u16string> TopLevel(CHeadlessUi& ui)
{
    std::vector<std::u16string> texts;
    for (TreeItem item : ui.TreeGetChildren(TREE_ROOT))
        texts.push_back(ui.TreeGetText(item));
    return texts;
}

// Returns the first child whose text matches exactly, or 0 when none does; callers treat 0 as "not
// found" through ASSERT_NE.
TreeItem Child(CHeadlessUi& ui, TreeItem parent, const std::u16string& text)
{
    for (TreeItem item : ui.TreeGetChildren(parent))
        if (ui.TreeGetText(item) == text)
            return item;
    return 0;
}

TEST(ObjectTree, GroupsFollowTheOthersAndAreAbsentWhenEmpty)
{
    CScanSession session(TestDataPath("vba/vcs-addin_Testing_2021-02-19.accdb"));
    ASSERT_TRUE(session.accepted);
    const std::vector<std::u16string> top = TopLevel(session.ui);
    ASSERT_GE(top.size(), 5u);
    // The last four top-level entries must be the groups in this fixed order, whatever other
    // entries come before them.
    EXPECT_EQ(std::vector<std::u16string>(top.end() - 4, top.end()),
              (std::vector<std::u16string>{u"FORMS", u"REPORTS", u"MACROS", u"MODULES"}));
    // The entry just before the groups must be "Tables", so the groups follow the ordinary object
    // lists.
    EXPECT_EQ(top[top.size() - 5], u"Tables");
    const TreeItem reports = Child(session.ui, TREE_ROOT, u"REPORTS");
    std::vector<std::u16string> names;
    for (TreeItem item : session.ui.TreeGetChildren(reports))
        names.push_back(session.ui.TreeGetText(item));
    EXPECT_EQ(names, (std::vector<std::u16string>{u"rptDefaultPrinter", u"rptNavigationPaneGroups"}));

    // A file with no forms, reports, macros or modules: none of the four group entries may appear
    // at the top level.
    CScanSession plain(TestDataPath("indexTestV2000.mdb"));
    ASSERT_TRUE(plain.accepted);
    for (const std::u16string& text : TopLevel(plain.ui))
        EXPECT_TRUE(text != u"FORMS" && text != u"REPORTS" && text != u"MACROS" && text != u"MODULES") << U16ToUtf8(text);
}

TEST(ObjectTree, ClickShowsTheModuleSource)
{
    CScanSession session(TestDataPath("vba/vcs-addin_Testing_2021-02-19.accdb"));
    ASSERT_TRUE(session.accepted);
    const VbaProject& project = session.core.FileVbaProject();
    struct Case {
        const char16_t* group;
        const char16_t* item;
        const char* module;  // empty: the click shows nothing
    };
    // Forms and reports map to modules whose names add a "Form_" or "Report_" prefix to the object
    // name; a macro has no module, so its click must return 0 and write no text.
    const Case cases[] = {
        {u"MODULES", u"basUtility", "basUtility"},
        {u"FORMS", u"frmMain", "Form_frmMain"},
        {u"REPORTS", u"rptDefaultPrinter", "Report_rptDefaultPrinter"},
        {u"MACROS", u"AutoExec", ""},
    };
    for (const Case& c : cases) {
        const TreeItem item = Child(session.ui, Child(session.ui, TREE_ROOT, c.group), c.item);
        ASSERT_NE(item, 0u) << c.module;
        // Cleared before each click, so an empty text afterwards shows this click wrote nothing,
        // not a leftover from the previous case.
        session.ui.m_strQueryText.clear();
        const int done = session.core.OnTreeItemClicked(item);
        if (*c.module == '\0') {
            EXPECT_EQ(done, 0);
            EXPECT_TRUE(session.ui.m_strQueryText.empty());
            continue;
        }
        // The expected source comes from the module of the same name in the file's own VBA
        // project, not from fixed text.
        const auto module = std::find_if(project.modules.begin(), project.modules.end(),
                                         [&](const VbaModule& m) { return m.name == c.module; });
        ASSERT_NE(module, project.modules.end()) << c.module;
        EXPECT_EQ(done, 1) << c.module;
        // The shown text is compared as UTF-8 against the module source after SourceWithLineEnds,
        // and the line count against SourceLineCount of the same source.
        EXPECT_EQ(U16ToUtf8(session.ui.m_strQueryText), SourceWithLineEnds(module->source, false)) << c.module;
        EXPECT_EQ(session.ui.m_nSourceLines, SourceLineCount(module->source)) << c.module;
        // More than three lines rules out a match between two nearly empty sources.
        EXPECT_GT(session.ui.m_nSourceLines, 3u) << c.module;
    }
}

}  // namespace
