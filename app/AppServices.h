#pragma once
// The application's contacts with the desktop that tests and the demonstration driver replace:
// message boxes, opening an address in the desktop's default handler and the save-file dialog
// of the log. Each is a replaceable function; when it is empty the real one runs.

#include <functional>
#include <string>

#include <QString>
#include <QUrl>

#include "catalog/FrameUi.h"

class QWidget;

namespace AppServices {

using MessagePresenter = std::function<MsgResult(const QString& text, MsgButtons buttons, MsgIcon icon)>;
using UrlOpener = std::function<bool(const QUrl& url)>;
using SavePathAsker = std::function<QString()>;

// Replacements; empty means the desktop's own.
MessagePresenter& MessageHook();
UrlOpener& UrlHook();
SavePathAsker& SavePathHook();

// A message box with the caption "Veltra Pagelens v20.0", the information or question icon and
// OK or Yes and No.
MsgResult ShowMessage(QWidget* owner, const QString& text, MsgButtons buttons, MsgIcon icon);
bool OpenUrl(const QUrl& url);
// The save dialog of the log file: "Text Files (*.TXT)", default suffix txt, overwrite prompt.
// The empty text when the user cancelled.
QString AskSaveLogPath(QWidget* owner);

// The help page's address: the "HelpPage" setting, by default the page installed with the
// program.
QUrl HelpPageUrl();
// The help page of a program in `programDir`: beside it in the build tree, or under
// share/pagelens/help of the prefix it is installed in.
QString HelpPageFor(const QString& programDir);

}  // namespace AppServices
