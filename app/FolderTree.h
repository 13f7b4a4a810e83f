#pragma once
// The tree of the "Folder List" pane: check boxes with smart checking (checking an item checks
// its children and updates its parents' three-state marks), 16 x 16 images from an image list,
// items inserted as the first child of their parent, a tag per item and a handle per item. A
// left click on an item's label (not on its expander, check box or image) selects the item and
// then reports the click.

#include <QTreeWidget>
#include <optional>
#include <unordered_map>
#include <vector>

#include "catalog/TreeNodeData.h"

class CFolderTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit CFolderTree(QWidget* parent = nullptr);

    TreeItem InsertFirst(TreeItem parent, const QString& text);
    TreeItem InsertLast(TreeItem parent, const QString& text);
    void SetTag(TreeItem item, const TreeNodeData& tag);
    std::optional<TreeNodeData> Tag(TreeItem item) const;
    void ClearTag(TreeItem item);
    // Sets the check box and carries the state to the children and up to the parents.
    void SetCheck(TreeItem item, bool checked);
    // Checked, or partly checked (some of its children are).
    bool IsChecked(TreeItem item) const;
    void Expand(TreeItem item);
    void Select(TreeItem item);
    void DeleteAll();
    QString Text(TreeItem item) const;
    TreeItem Parent(TreeItem item) const;
    std::vector<TreeItem> Children(TreeItem parent) const;

    QTreeWidgetItem* ItemOf(TreeItem item) const;
    TreeItem HandleOf(const QTreeWidgetItem* item) const;
    // The part of an item's row that counts as its label (its text), in viewport coordinates.
    QRect LabelRect(const QTreeWidgetItem* item) const;
    // The item's check box, in viewport coordinates.
    QRect CheckBoxRect(const QTreeWidgetItem* item) const;

signals:
    void LabelClicked(TreeItem item);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    TreeItem Insert(TreeItem parent, const QString& text, bool first);
    void OnItemChanged(QTreeWidgetItem* item, int column);
    void CheckBranch(QTreeWidgetItem* item, Qt::CheckState state);
    void UpdateParents(QTreeWidgetItem* item);
    QRect SubRect(const QTreeWidgetItem* item, int element) const;

    std::unordered_map<TreeItem, QTreeWidgetItem*> m_items;
    std::unordered_map<TreeItem, TreeNodeData> m_tags;
    TreeItem m_nNextHandle = 1;
    bool m_bUpdatingChecks = false;
    QIcon m_itemImage;
};
