/*
 * Wraps a QTreeWidget so callers address items by numeric handles rather than item pointers. Each
 * insert takes the next handle and stores it both in the item's data and in a handle-to-item map;
 * a second map keeps an optional tag per handle. Check boxes are kept consistent as a three-state
 * tree: a change to one item is pushed down its whole branch, then each ancestor is recomputed
 * from its children. A flag silences the itemChanged handler while the code itself sets states.
 * The label rectangle, found through the style as the delegate would paint it, decides which left
 * clicks are reported as label clicks.
 */
#include "app/FolderTree.h"

#include <QMouseEvent>
#include <QStyledItemDelegate>

#include "app/AppImages.h"

namespace {

// Each item's handle is stored in the item's own data, so a widget item maps back to its handle
// without searching the map.
constexpr int kHandleRole = Qt::UserRole + 1;
constexpr int kTextRole = Qt::UserRole + 2;  // the item's text exactly as given

// An item shows its text on one line: line breaks (a relationship's text ends in one) are not
// drawn.
QString OneLine(const QString& text)
{
    // Text without line breaks is returned as is. Otherwise each CR and LF becomes a space and
    // trailing spaces are cut, so Orders followed by CR LF shows as Orders.
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString shown = text;
    shown.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    while (shown.endsWith(QLatin1Char(' ')))
        shown.chop(1);
    return shown;
}

// The standard delegate with its option set-up reachable, to find where the parts of an item
// are drawn.
class CTreeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    using QStyledItemDelegate::initStyleOption;
};

}  // namespace

CFolderTree::CFolderTree(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);  // buttons and lines at the root
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setIconSize(QSize(16, 16));
    setUniformRowHeights(true);
    // SubRect casts the view's delegate to this subclass to reach initStyleOption, so the tree
    // relies on keeping this delegate.
    setItemDelegate(new CTreeDelegate(this));
    // The same icon is set on every inserted item.
    m_itemImage = QIcon(AppImages::TreeImage(0));
    connect(this, &QTreeWidget::itemChanged, this, &CFolderTree::OnItemChanged);
}

QTreeWidgetItem* CFolderTree::ItemOf(TreeItem item) const
{
    const auto it = m_items.find(item);
    // A handle that is not in the map, such as one issued before DeleteAll, gives null.
    return it == m_items.end() ? nullptr : it->second;
}

TreeItem CFolderTree::HandleOf(const QTreeWidgetItem* item) const
{
    // A null item, which is the parent of a top-level item, maps to TREE_ROOT; this is how Parent
    // reports top-level items.
    return item == nullptr ? TREE_ROOT : item->data(0, kHandleRole).toULongLong();
}

TreeItem CFolderTree::InsertFirst(TreeItem parent, const QString& text)
{
    return Insert(parent, text, true);
}

TreeItem CFolderTree::InsertLast(TreeItem parent, const QString& text)
{
    return Insert(parent, text, false);
}

TreeItem CFolderTree::Insert(TreeItem parent, const QString& text, bool first)
{
    QTreeWidgetItem* parentItem = nullptr;
    // An unknown parent handle inserts nothing and returns TREE_ROOT, so callers must treat
    // TREE_ROOT from an insert as failure.
    if (parent != TREE_ROOT) {
        parentItem = ItemOf(parent);
        if (parentItem == nullptr)
            return TREE_ROOT;
    }
    // Handles only grow, starting at 1, and DeleteAll does not reset the counter, so an old handle
    // never names a new item.
    const TreeItem handle = m_nNextHandle++;
    auto* item = new QTreeWidgetItem;
    // Set while the new item is filled, so any itemChanged raised during set-up is not taken for a
    // user's toggle.
    m_bUpdatingChecks = true;
    item->setText(0, OneLine(text));
    item->setToolTip(0, OneLine(text));
    // The shown text and tooltip are the one-line form; Text returns this raw value.
    item->setData(0, kTextRole, text);
    item->setIcon(0, m_itemImage);
    item->setData(0, kHandleRole, QVariant::fromValue<qulonglong>(handle));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    // A child added under a ticked item is ticked too (the indexes of a table drawn after the
    // table was ticked), so that the branch stays whole and the table is not read as partly
    // chosen.
    const bool ticked = parentItem != nullptr && parentItem->checkState(0) == Qt::Checked;
    item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    // The new child's state never changes its parent's mark: ticked under ticked, unticked under
    // partly ticked or unticked. So no UpdateParents call is needed here.
    if (parentItem != nullptr)
        parentItem->insertChild(first ? 0 : parentItem->childCount(), item);
    else
        insertTopLevelItem(first ? 0 : topLevelItemCount(), item);
    m_bUpdatingChecks = false;
    m_items.emplace(handle, item);
    return handle;
}

void CFolderTree::SetTag(TreeItem item, const TreeNodeData& tag)
{
    // Tags are kept only for live handles, and a tag stays until ClearTag or DeleteAll.
    if (ItemOf(item) != nullptr)
        m_tags[item] = tag;
}

std::optional<TreeNodeData> CFolderTree::Tag(TreeItem item) const
{
    const auto it = m_tags.find(item);
    if (it == m_tags.end())
        return std::nullopt;
    return it->second;
}

void CFolderTree::ClearTag(TreeItem item) { m_tags.erase(item); }

void CFolderTree::SetCheck(TreeItem item, bool checked)
{
    QTreeWidgetItem* p = ItemOf(item);
    if (p == nullptr)
        return;
    m_bUpdatingChecks = true;
    // Down first, then up, so the parents are computed from children that already hold the new
    // state.
    CheckBranch(p, checked ? Qt::Checked : Qt::Unchecked);
    UpdateParents(p);
    m_bUpdatingChecks = false;
}

bool CFolderTree::IsChecked(TreeItem item) const
{
    const QTreeWidgetItem* p = ItemOf(item);
    // A partly checked item counts as checked.
    return p != nullptr && p->checkState(0) != Qt::Unchecked;
}

void CFolderTree::CheckBranch(QTreeWidgetItem* item, Qt::CheckState state)
{
    // Recurses through the whole subtree, so every descendant takes the same state; recursion
    // depth equals the branch's depth.
    item->setCheckState(0, state);
    for (int i = 0; i < item->childCount(); ++i)
        CheckBranch(item->child(i), state);
}

void CFolderTree::UpdateParents(QTreeWidgetItem* item)
{
    for (QTreeWidgetItem* parent = item->parent(); parent != nullptr; parent = parent->parent()) {
        bool anyChecked = false, anyUnchecked = false;
        // The scan stops once both kinds are seen. A partly checked child counts as both, so its
        // parent becomes partly checked too.
        for (int i = 0; i < parent->childCount() && !(anyChecked && anyUnchecked); ++i) {
            const Qt::CheckState s = parent->child(i)->checkState(0);
            anyChecked |= s != Qt::Unchecked;
            anyUnchecked |= s != Qt::Checked;
        }
        // Example: children Checked and Unchecked give PartiallyChecked, all Checked give Checked,
        // and all Unchecked give Unchecked.
        const Qt::CheckState state = anyChecked && anyUnchecked ? Qt::PartiallyChecked
                                     : anyChecked               ? Qt::Checked
                                                                : Qt::Unchecked;
        // If an ancestor's mark is unchanged, every ancestor above it is unchanged too, so the
        // walk ends early.
        if (parent->checkState(0) == state)
            break;
        parent->setCheckState(0, state);
    }
}

void CFolderTree::OnItemChanged(QTreeWidgetItem* item, int column)
{
    // Ignores changes the code itself makes and any column other than the check column;
    // itemChanged also fires for text and icon changes.
    if (m_bUpdatingChecks || column != 0)
        return;
    // The user toggled a check box: a partly checked item becomes checked.
    Qt::CheckState state = item->checkState(0);
    if (state == Qt::PartiallyChecked)
        state = Qt::Checked;
    m_bUpdatingChecks = true;
    // The same down-then-up order as SetCheck, under the guard so the states set here do not
    // re-enter this handler.
    CheckBranch(item, state);
    UpdateParents(item);
    m_bUpdatingChecks = false;
}

void CFolderTree::Expand(TreeItem item)
{
    if (QTreeWidgetItem* p = ItemOf(item))
        p->setExpanded(true);
}

void CFolderTree::Select(TreeItem item)
{
    if (QTreeWidgetItem* p = ItemOf(item))
        setCurrentItem(p);
}

void CFolderTree::DeleteAll()
{
    // The guard covers the removal of every item. Handles issued before stay unused afterwards
    // because the counter keeps growing.
    m_bUpdatingChecks = true;
    clear();
    m_bUpdatingChecks = false;
    m_items.clear();
    m_tags.clear();
}

QString CFolderTree::Text(TreeItem item) const
{
    const QTreeWidgetItem* p = ItemOf(item);
    // The raw text, line breaks included, not the shown one-line form.
    return p != nullptr ? p->data(0, kTextRole).toString() : QString();
}

TreeItem CFolderTree::Parent(TreeItem item) const
{
    const QTreeWidgetItem* p = ItemOf(item);
    return p != nullptr ? HandleOf(p->parent()) : TREE_ROOT;
}

std::vector<TreeItem> CFolderTree::Children(TreeItem parent) const
{
    std::vector<TreeItem> result;
    // TREE_ROOT lists the top-level items; an unknown handle gives an empty list.
    if (parent == TREE_ROOT) {
        for (int i = 0; i < topLevelItemCount(); ++i)
            result.push_back(HandleOf(topLevelItem(i)));
    } else if (const QTreeWidgetItem* p = ItemOf(parent)) {
        for (int i = 0; i < p->childCount(); ++i)
            result.push_back(HandleOf(p->child(i)));
    }
    return result;
}

QRect CFolderTree::SubRect(const QTreeWidgetItem* item, int element) const
{
    if (item == nullptr)
        return {};
    const QModelIndex index = indexFromItem(item, 0);
    // Builds the same style option the view would paint with, then asks the style where the
    // requested part lies within the item's visual rectangle.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    option.widget = this;
    static_cast<CTreeDelegate*>(itemDelegate())->initStyleOption(&option, index);
    // element arrives as an int holding a QStyle::SubElement.
    const auto which = static_cast<QStyle::SubElement>(element);
    QRect rect = style()->subElementRect(which, &option, this);
    if (which == QStyle::SE_ItemViewItemText) {
        // The label is the text itself, not the empty rest of the row.
        const int textWidth = option.fontMetrics.horizontalAdvance(item->text(0)) + 6;
        rect.setWidth(std::min(rect.width(), textWidth));
    }
    return rect;
}

QRect CFolderTree::LabelRect(const QTreeWidgetItem* item) const
{
    return SubRect(item, QStyle::SE_ItemViewItemText);
}

QRect CFolderTree::CheckBoxRect(const QTreeWidgetItem* item) const
{
    return SubRect(item, QStyle::SE_ItemViewItemCheckIndicator);
}

void CFolderTree::mousePressEvent(QMouseEvent* event)
{
    QTreeWidgetItem* item = nullptr;
    bool onLabel = false;
    // The hit test is made before the base handler runs, on the item under the press. Buttons
    // other than the left one are never treated as label clicks.
    if (event->button() == Qt::LeftButton) {
        item = itemAt(event->position().toPoint());
        onLabel = item != nullptr && LabelRect(item).contains(event->position().toPoint());
    }
    QTreeWidget::mousePressEvent(event);  // selects the item first
    // The item must still have a handle in this tree's map before the click is reported.
    // setCurrentItem makes the item current even if the base press did not.
    if (onLabel && m_items.count(HandleOf(item)) != 0) {
        setCurrentItem(item);
        emit LabelClicked(HandleOf(item));
    }
}
