/*
 * Each desktop contact first checks its hook, a std::function held in a function-local static and
 * returned by reference so that callers can assign it. An empty hook tests false, and the Qt
 * dialog or QDesktopServices then runs. HelpPageUrl prefers the stored HelpPage setting and
 * otherwise resolves a local page through HelpPageFor's ordered search.
 */
#include "app/AppServices.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>

#include "app/AppTexts.h"

namespace AppServices {

MessagePresenter& MessageHook()
{
    // The static is built on first call and lives until exit, so an assignment made before any
    // message persists.
    static MessagePresenter hook;
    return hook;
}

UrlOpener& UrlHook()
{
    static UrlOpener hook;
    return hook;
}

SavePathAsker& SavePathHook()
{
    static SavePathAsker hook;
    return hook;
}

MsgResult ShowMessage(QWidget* owner, const QString& text, MsgButtons buttons, MsgIcon icon)
{
    // The hook receives only the text, buttons and icon, never the owner widget.
    if (MessageHook())
        return MessageHook()(text, buttons, icon);
    // Only MsgIcon::Question shows the question icon; any other value shows information, and any
    // value except YesNo gives a single OK button.
    QMessageBox box(icon == MsgIcon::Question ? QMessageBox::Question : QMessageBox::Information,
                    AppText::ProductName, text,
                    buttons == MsgButtons::YesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok,
                    owner);
    box.setContextMenuPolicy(Qt::PreventContextMenu);
    const int answer = box.exec();
    // An OK box always reports Ok. In a Yes/No box, any answer other than Yes counts as No.
    if (buttons == MsgButtons::Ok)
        return MsgResult::Ok;
    return answer == QMessageBox::Yes ? MsgResult::Yes : MsgResult::No;
}

bool OpenUrl(const QUrl& url)
{
    if (UrlHook())
        return UrlHook()(url);
    // QDesktopServices returns false when no handler could open the address.
    return QDesktopServices::openUrl(url);
}

QString AskSaveLogPath(QWidget* owner)
{
    if (SavePathHook())
        return SavePathHook()();
    QFileDialog dialog(owner);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile allows a name that does not exist yet.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("Text Files (*.TXT)"));
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.setContextMenuPolicy(Qt::PreventContextMenu);
    // A cancel and an empty selection both give the empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString HelpPageFor(const QString& programDir)
{
    // The page beside the program (the build tree), the one installed with it (found from the
    // program's own folder, so any installation prefix works), the build tree's copy (for
    // programs run from the build tree elsewhere than the viewer, such as the tests), else the
    // configured installation folder.
    const QDir dir(programDir);
    const QString beside = dir.filePath(QStringLiteral("help/index.html"));
    if (QFileInfo::exists(beside))
        return beside;
    // cleanPath removes any "." and ".." segments that the joined relative path carries.
    const QString installed = QDir::cleanPath(dir.filePath(QStringLiteral(PAGELENS_HELP_FROM_BINDIR "/index.html")));
    if (QFileInfo::exists(installed))
        return installed;
    // The build-tree copy is returned only if it exists. The installed path is the final fallback
    // and is returned without a check.
    if (QFileInfo::exists(QStringLiteral(PAGELENS_HELP_BUILD_TREE)))
        return QStringLiteral(PAGELENS_HELP_BUILD_TREE);
    return QStringLiteral(PAGELENS_HELP_INSTALLED);
}

QUrl HelpPageUrl()
{
    QSettings settings;
    const QString stored = settings.value(AppText::HelpPageKey).toString();
    if (!stored.isEmpty())
        return QUrl::fromUserInput(stored);
    return QUrl::fromLocalFile(HelpPageFor(QCoreApplication::applicationDirPath()));
}

}  // namespace AppServices
