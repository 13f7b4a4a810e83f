// A click on a form, report or module: the source of its VBA module where a query's SQL
// shows. A form's or a report's module is the class module Access names Form_NAME or
// Report_NAME; a macro has none.

#include "catalog/FrameCore.h"
#include "catalog/ObjectTexts.h"
#include "reader/StorageTree.h"
#include "reader/TextUtil.h"

int CFrameCore::ShowObjectSource(const TreeNodeData& tag)
{
    ScannedObject object;
    object.kind = static_cast<ObjectKind>(tag.extra);
    object.name = tag.text;
    const std::string moduleName = ObjectModuleName(object);
    if (moduleName.empty())
        return 0;
    const VbaProject& project = FileVbaProject();
    for (const VbaModule& module : project.modules) {
        if (!SameStorageName(Utf8ToU16(module.name), Utf8ToU16(moduleName)))
            continue;
        if (!module.sourceStored) {
            const std::string why = module.note.empty() ? project.note : module.note;
            m_ui.ShowSourceText(Utf8ToU16("' " + moduleName + ": no source stored" + (why.empty() ? "" : " (" + why + ")")),
                                1);
            return 1;
        }
        m_ui.ShowSourceText(Utf8ToU16(SourceWithLineEnds(module.source, false)), SourceLineCount(module.source));
        return 1;
    }
    // A module that the project does not hold (Access 97, no project): say why.
    if (object.kind == ObjectKind::Module && !project.note.empty()) {
        m_ui.ShowSourceText(Utf8ToU16("' " + moduleName + ": " + project.note), 1);
        return 1;
    }
    return 0;
}
