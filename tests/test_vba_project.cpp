// The VBA project: modules found through "dir" and read from their streams; a damaged or
// missing "dir", a truncated module stream and a compiled-only project, built in storage
// trees; the Access 2000 route's compound file; and the real files, whose module code is
// compared with the text Access itself exported for them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <sstream>

#include "catalog/ObjectTexts.h"
#include "reader/CompoundFile.h"
#include "reader/TextUtil.h"
#include "tests/support/ScanSession.h"
#include "tests/support/TestData.h"
#include "tests/support/VbaImages.h"
#include "vba/VbaProject.h"

namespace {

const std::string kModule1 = "Attribute VB_Name = \"Module1\"\r\nOption Compare Database\r\n\r\nSub Hello()\r\n"
                             "    MsgBox \"Hi\"\r\nEnd Sub\r\n";
const std::string kForm = "Attribute VB_Name = \"Form_Orders\"\r\nAttribute VB_Exposed = False\r\nOption Explicit\r\n"
                          "Private Sub Form_Load()\r\nEnd Sub\r\n";

// Compiled code in front of each source: it holds bytes that could start a container (01h and
// a valid chunk header) and decompress to no text, as p-code may.
Bytes PCode()
{
    Bytes pcode(300, 0xCC);
    const Bytes decoy = {0x01, 0x05, 0xB0, 0x00, 0x00, 0x01, 0x02, 0x03};
    std::copy(decoy.begin(), decoy.end(), pcode.begin() + 40);
    return pcode;
}

StorageNode* Stream(StorageNode& storage, const std::u16string& name)
{
    for (StorageNode& child : storage.children)
        if (child.name == name)
            return &child;
    return nullptr;
}

TEST(VbaProject, ModulesThroughDir)
{
    const StorageNode storage = VbaStorageImage({{"Module1", kModule1}, {"Form_Orders", kForm}}, PCode());
    const VbaProject project = ReadVbaProject(storage);
    EXPECT_TRUE(project.dirRead);
    EXPECT_EQ(project.name, "Proj");
    EXPECT_EQ(project.codePage, 1252);
    ASSERT_EQ(project.references.size(), 1u);
    ASSERT_EQ(project.modules.size(), 2u);
    EXPECT_EQ(project.modules[0].source, kModule1);
    EXPECT_EQ(project.modules[0].kind, VbaModuleKind::Procedural);
    EXPECT_EQ(project.modules[1].source, kForm);
    EXPECT_EQ(project.modules[1].kind, VbaModuleKind::Document);
    for (const VbaModule& module : project.modules)
        EXPECT_TRUE(module.throughDir && module.complete && module.sourceStored) << module.name;
    EXPECT_TRUE(project.log.empty());
    EXPECT_EQ(SourceLineCount(kModule1), 6u);
    EXPECT_EQ(SourceWithLineEnds("a\r\nb\r\n", false), "a\nb\n");
    EXPECT_EQ(SourceWithLineEnds("a\nb", true), "a\r\nb");
}

struct DirDamage {
    const char* name;
    void (*apply)(StorageNode&);
    size_t throughDir;  // modules still named by "dir"
};

TEST(VbaProject, DamagedOrMissingDirFallsBackToTheStreams)
{
    const std::vector<DirDamage> cases = {
        {"dir missing", [](StorageNode& s) { s.children.erase(s.children.begin() + 2); }, 0},
        {"dir without its signature", [](StorageNode& s) { Stream(s, u"dir")->bytes[0] = 0; }, 0},
        // The container cut after the first module's records: the second is searched for.
        {"dir cut after the first module", [](StorageNode& s) {
             Bytes& dir = Stream(s, u"dir")->bytes;
             dir.erase(dir.end() - std::min<std::ptrdiff_t>(150, std::ssize(dir)), dir.end()); }, 1},
    };
    for (const DirDamage& c : cases) {
        StorageNode storage = VbaStorageImage({{"Module1", kModule1}, {"Form_Orders", kForm}}, PCode());
        c.apply(storage);
        const VbaProject project = ReadVbaProject(storage);
        EXPECT_FALSE(project.dirRead) << c.name;
        EXPECT_FALSE(project.log.empty()) << c.name;
        ASSERT_EQ(project.modules.size(), 2u) << c.name;
        size_t viaDir = 0;
        for (const VbaModule& module : project.modules) {
            viaDir += module.throughDir ? 1 : 0;
            // Found without "dir", a module takes its stream's name.
            EXPECT_EQ(module.name, module.throughDir ? module.name : module.streamName) << c.name;
            EXPECT_TRUE(module.source == kModule1 || module.source == kForm) << c.name << " " << module.name;
            EXPECT_EQ(module.kind, module.source == kForm ? VbaModuleKind::Class : VbaModuleKind::Procedural)
                << c.name << " " << module.name;
        }
        EXPECT_EQ(viaDir, c.throughDir) << c.name;
    }
}

TEST(VbaProject, TruncatedModuleStreamGivesWhatItHolds)
{
    std::string longSource = "Attribute VB_Name = \"Module1\"\r\n";
    for (int i = 0; i < 400; ++i)
        longSource += "Debug.Print " + std::to_string(i) + "\r\n";
    StorageNode storage = VbaStorageImage({{"Module1", longSource}}, PCode());
    Bytes& stream = Stream(storage, u"STREAM0")->bytes;
    stream.erase(stream.end() - std::min<std::ptrdiff_t>(2000, std::ssize(stream)), stream.end());
    const VbaProject project = ReadVbaProject(storage);
    ASSERT_EQ(project.modules.size(), 1u);
    const VbaModule& module = project.modules[0];
    EXPECT_FALSE(module.complete);
    EXPECT_FALSE(module.note.empty());
    EXPECT_FALSE(project.log.empty());
    EXPECT_GT(module.source.size(), 1000u);
    EXPECT_LT(module.source.size(), longSource.size());
    EXPECT_EQ(longSource.compare(0, module.source.size(), module.source), 0);
}

TEST(VbaProject, CompiledOnlyProjectKeepsNoSource)
{
    StorageNode storage = VbaStorageImage({{"Module1", kModule1}}, PCode());
    // The stream ends where the source would begin.
    Stream(storage, u"STREAM0")->bytes = PCode();
    const VbaProject project = ReadVbaProject(storage);
    ASSERT_EQ(project.modules.size(), 1u);
    EXPECT_FALSE(project.modules[0].sourceStored);
    EXPECT_TRUE(project.compiledOnly);
}

TEST(VbaProject, Access2000CompoundFileHoldsTheProject)
{
    // The storage "VBA" with "dir" and one module, as a compound file.
    // Compiled code long enough to put the module stream past the mini stream's cutoff.
    const Bytes pcode(4500, 0xCC);
    const Bytes records = DirRecords({{"Module1", "Module1", static_cast<uint32_t>(pcode.size()), true}});
    const CompoundImage image = CompoundFileImage(LiteralContainer(std::string(records.begin(), records.end())),
                                                  ModuleStream(pcode, kModule1));
    StorageNode root;
    std::vector<std::string> log;
    ASSERT_TRUE(ReadCompoundFile(image.bytes.data(), image.bytes.size(), root, log));
    const StorageNode* storage = FindVbaStorage(root);
    ASSERT_NE(storage, nullptr);
    const VbaProject project = ReadVbaProject(*storage);
    EXPECT_TRUE(project.dirRead);
    ASSERT_EQ(project.modules.size(), 1u);
    EXPECT_EQ(project.modules[0].source, kModule1);
}

// ---- the real files ----

// The code lines of a text Access exported: for a form or a report those after
// "CodeBehindForm", without the Attribute lines, trailing blanks and blank lines at the end.
std::vector<std::string> CodeLines(const std::string& text, bool behindForm)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    bool code = !behindForm;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        if (line.rfind("\xEF\xBB\xBF", 0) == 0)
            line.erase(0, 3);
        if (!code) {
            code = line == "CodeBehindForm";
            continue;
        }
        if (line.rfind("Attribute VB_", 0) == 0)
            continue;
        lines.push_back(line);
    }
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

std::string ReadText(const std::string& path)
{
    const auto bytes = ReadWholeFile(path);
    return std::string(bytes.begin(), bytes.end());
}

struct RealFile {
    const char* file;
    std::vector<size_t> counts;  // forms, reports, macros, modules in the catalog
    size_t vbaModules;
    size_t withCode;  // objects whose exported text holds code
};

TEST(VbaProjectFiles, ModuleCodeMatchesWhatAccessExported)
{
    // Counts as the collection's notes give them.
    const std::vector<RealFile> files = {
        {"vcs-addin_Testing_2021-02-19", {1, 2, 1, 3}, 7, 6},
        {"vcs-integration_demo", {1, 1, 1, 1}, 1, 1},
    };
    for (const RealFile& file : files) {
        CScanSession session(TestDataPath(std::string("vba/") + file.file + ".accdb"));
        ASSERT_TRUE(session.accepted) << file.file;
        std::vector<size_t> counts(4, 0);
        for (const ScannedObject& object : session.core.Result().objects)
            ++counts[static_cast<size_t>(object.kind)];
        EXPECT_EQ(counts, file.counts) << file.file;
        const VbaProject& project = session.core.FileVbaProject();
        EXPECT_TRUE(project.dirRead) << file.file;
        EXPECT_EQ(project.modules.size(), file.vbaModules) << file.file;

        // Every object with an exported text: its module's code lines.
        const std::string exported = TestDataPath(std::string("vba/exported/") + file.file);
        size_t compared = 0;
        for (const ScannedObject& object : session.core.Result().objects) {
            const char* folder = object.kind == ObjectKind::Form     ? "forms"
                                 : object.kind == ObjectKind::Report ? "reports"
                                 : object.kind == ObjectKind::Module ? "modules"
                                                                     : nullptr;
            if (folder == nullptr)
                continue;
            const std::string path = exported + "/" + folder + "/" + U16ToUtf8(object.name) + ".bas";
            if (!std::filesystem::exists(path))
                continue;
            const std::vector<std::string> expected = CodeLines(ReadText(path), object.kind != ObjectKind::Module);
            const std::string moduleName = ObjectModuleName(object);
            const auto module = std::find_if(project.modules.begin(), project.modules.end(),
                                             [&](const VbaModule& m) { return m.name == moduleName; });
            if (expected.empty() && module == project.modules.end())
                continue;  // a form or report without code
            ASSERT_NE(module, project.modules.end()) << file.file << " " << moduleName;
            EXPECT_EQ(CodeLines(module->source, false), expected) << file.file << " " << moduleName;
            ++compared;
        }
        EXPECT_EQ(compared, file.withCode) << file.file;
    }
}

TEST(VbaProjectFiles, Access2000FormatAndAccess97)
{
    // The Access 2000-format file keeps its (empty) project in MSysAccessObjects.
    CScanSession mdb(TestDataPath("vba/access33_test.mdb"));
    ASSERT_TRUE(mdb.accepted);
    const VbaProject& project = mdb.core.FileVbaProject();
    EXPECT_TRUE(project.storageFound);
    EXPECT_TRUE(project.dirRead);
    EXPECT_EQ(project.name, "Database3");
    EXPECT_EQ(project.references.size(), 3u);
    EXPECT_TRUE(project.modules.empty());
    EXPECT_TRUE(mdb.core.Result().objects.empty());

    CScanSession jet3(TestDataPath("testV1997.mdb"));
    ASSERT_TRUE(jet3.accepted);
    const VbaProject& old = jet3.core.FileVbaProject();
    EXPECT_FALSE(old.storageFound);
    EXPECT_NE(old.note.find("Access 97"), std::string::npos);
    EXPECT_NE(old.note.find("not"), std::string::npos);
}

}  // namespace
