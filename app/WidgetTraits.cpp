/*
 * Two window-wide behaviours. The swallower is owned by its window but filters the whole
 * application's events, consuming only Enter, Return and Escape aimed at that window's widgets and
 * passing everything else on. PreventContextMenus sets the policy once, on the widgets that exist
 * when it is called.
 */
#include "app/WidgetTraits.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

CEnterEscapeSwallower::CEnterEscapeSwallower(QWidget* window) : QObject(window), m_pWindow(window)
{
    qApp->installEventFilter(this);
}

bool CEnterEscapeSwallower::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != m_pWindow)
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();  // keep the key from becoming a shortcut; the key press is dropped below
        return true;
    }
    return true;
}

void PreventContextMenus(QWidget* root)
{
    root->setContextMenuPolicy(Qt::PreventContextMenu);
    for (QWidget* child : root->findChildren<QWidget*>())
        child->setContextMenuPolicy(Qt::PreventContextMenu);
}
