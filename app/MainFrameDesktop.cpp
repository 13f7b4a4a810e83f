// The main window's part in the desktop: a database file dropped on it opens the scan options
// dialog, and its size, position and pane layout are kept between runs.

#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QSettings>
#include <QTimer>

#include "app/AppTexts.h"
#include "app/MainFrame.h"

QString CMainFrame::DroppedDatabasePath(const QMimeData* data)
{
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1)
        return {};
    const QUrl url = data->urls().constFirst();
    if (!url.isLocalFile())
        return {};
    const QString path = url.toLocalFile();
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QStringLiteral("mdb") && suffix != QStringLiteral("accdb"))
        return {};
    return QDir::toNativeSeparators(path);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (!m_pCore->IsBusy() && !DroppedDatabasePath(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void CMainFrame::dragMoveEvent(QDragMoveEvent* event)
{
    if (!m_pCore->IsBusy() && !DroppedDatabasePath(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    const QString path = DroppedDatabasePath(event->mimeData());
    if (m_pCore->IsBusy() || path.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The dialog is modal: it opens once the drop has ended, so the dragging program is not
    // kept waiting.
    QTimer::singleShot(0, this, [this, path] {
        if (!m_pCore->IsBusy())
            OpenWithPath(path);
    });
}

bool CMainFrame::RestoreWindowLayout()
{
    const QSettings settings;
    const QByteArray geometry = settings.value(AppText::WindowGeometryKey).toByteArray();
    if (geometry.isEmpty() || !restoreGeometry(geometry))
        return false;
    restoreState(settings.value(AppText::WindowStateKey).toByteArray());
    return true;
}

void CMainFrame::SaveWindowLayout() const
{
    QSettings settings;
    settings.setValue(AppText::WindowGeometryKey, saveGeometry());
    settings.setValue(AppText::WindowStateKey, saveState());
}
