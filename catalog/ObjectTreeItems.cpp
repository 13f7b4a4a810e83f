// The groups "FORMS", "REPORTS", "MACROS" and "MODULES" of the "Folder List", drawn from the
// scan result below the other groups; a kind without objects has no group. Each group's items go
// in as first children, so a group is drawn from its last object to its first.

#include "catalog/FrameCore.h"
#include "catalog/ObjectTexts.h"

void CFrameCore::DrawObjects()
{
    // Each group goes in as the last top-level item, below the groups listed before it.
    for (const ObjectKind kind : {ObjectKind::Form, ObjectKind::Report, ObjectKind::Macro, ObjectKind::Module}) {
        TreeItem root = 0;
        const auto group = [&] {
            if (root == 0) {
                root = m_ui.TreeInsertLast(TREE_ROOT, ObjectGroupText(kind));
                TreeNodeData tag;
                tag.kind = NodeGroup;
                m_ui.TreeSetTag(root, tag);
            }
            return root;
        };
        for (auto object = m_result.objects.rbegin(); object != m_result.objects.rend(); ++object) {
            if (object->kind != kind)
                continue;
            TreeNodeData tag;
            tag.kind = NodeObject;
            tag.id = object->id;
            tag.extra = static_cast<int32_t>(kind);
            tag.text = object->name;
            InsertCheckedItem(group(), object->listedName, tag);
        }
    }
}
