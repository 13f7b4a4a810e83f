#pragma once
// Fixed texts and settings names of the desktop application.

#include <QString>

#include "cmake/PagelensVersion.h"

namespace AppText {

inline const QString ProductName = QStringLiteral("Veltra Pagelens v" PAGELENS_VERSION);   // message boxes, About
inline const QString FrameTitle = QStringLiteral("Veltrane Pagelens v" PAGELENS_VERSION);  // main window, status pane
inline const QString CategoryName = QStringLiteral("Veltrane Pagelens");                   // ribbon category and panel
inline const QString InitialCaption = QStringLiteral("Veltrane Pagelens");                 // caption bar at start
inline const QString FolderListTitle = QStringLiteral("Folder List");
inline const QString LogPaneTitle = QStringLiteral(" ");
inline const QString AnotherInstance = QStringLiteral("Another instance of application is already running");
// The desktop entry's name without ".desktop", which is also the icon's name in the icon theme.
inline const QString DesktopFileName = QStringLiteral("org.example.pagelens");
inline const QString InstanceLockName = QStringLiteral("{VeltranePAGELENS_EXE_RUNNING1}");

// Settings: the organisation key of the application's settings and the values kept there.
inline const QString SettingsOrganisation = QStringLiteral("VeltraPagelensvDori" PAGELENS_VERSION);
inline const QString SettingsApplication = QStringLiteral("Pagelens");
inline const QString ApplicationLookKey = QStringLiteral("ApplicationLook");
inline const QString HelpPageKey = QStringLiteral("HelpPage");
inline const QString WindowGeometryKey = QStringLiteral("WindowGeometry");  // size, position, maximised
inline const QString WindowStateKey = QStringLiteral("WindowState");        // where the panes are docked
inline const QString LastFolderKey = QStringLiteral("LastFolder");          // of the last database file chosen
constexpr int DefaultApplicationLook = 215;

}  // namespace AppText
