#pragma once
// Small behaviours shared by the application's windows.

#include <QObject>

class QWidget;

// Swallows Enter, Return and Escape for every widget of one window while it is installed, so
// that they neither press the default button nor cancel. Popups of the window (a drop-down
// list's list) are windows of their own and keep their keys.
class CEnterEscapeSwallower : public QObject {
    Q_OBJECT
public:
    explicit CEnterEscapeSwallower(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_pWindow;
};

// No context menu anywhere: every widget below `root` (and root itself) refuses the request
// without passing it to its parent.
void PreventContextMenus(QWidget* root);
