/*
 * Carries the program from the raw command line to the running event loop. HandleInfoOption works
 * on argv alone, before any Qt object exists. RunPagelens then builds the application, sets the
 * names that settings use, rejects extra arguments, stops quietly when the instance check fails,
 * shows the main frame and, with a file, either opens the scan options or hands the file to
 * AutoScan.
 */
#include "app/Startup.h"

#include <QApplication>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "app/AppImages.h"
#include "app/AppTexts.h"
#include "app/AutoScan.h"
#include "app/InstanceGuard.h"
#include "app/MainFrame.h"
#include "cmake/PagelensVersion.h"
#include "app/SplashScreen.h"

namespace {

void PrintUsage(FILE* out)
{
    std::fprintf(out,
                 "Usage: pagelens [FILE]\n"
                 "Veltra Pagelens v" PAGELENS_VERSION ": viewer of Microsoft Access database files (.mdb, .accdb).\n\n"
                 "With FILE, the scan options dialog opens at once with that path filled in.\n"
                 "The file is only ever read; it is opened read-only with exclusive access.\n\n"
                 "Options:\n"
                 "  -h, --help     print this text and exit\n"
                 "  --version      print the program's name and version and exit\n");
}

}  // namespace

// The first matching flag wins; for example, `-h --version` prints only the usage.
bool HandleInfoOption(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            PrintUsage(stdout);
            return true;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("pagelens (Veltra Pagelens) %s\n", PAGELENS_VERSION);
            return true;
        }
    }
    return false;
}

int RunPagelens(int argc, char** argv)
{
    QApplication app(argc, argv);
    // These names locate the QSettings storage that the scan options dialog reads for its last
    // folder.
    QCoreApplication::setOrganizationName(AppText::SettingsOrganisation);
    QCoreApplication::setApplicationName(AppText::SettingsApplication);
    QGuiApplication::setApplicationDisplayName(AppText::ProductName);
    QGuiApplication::setDesktopFileName(AppText::DesktopFileName);
    QApplication::setWindowIcon(AppImages::ApplicationIcon());

    // What is left after Qt took its own options: at most the file.
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    // Exit code 2 covers more than one argument and a leftover argument starting with '-', which
    // is an option Qt did not take.
    if (args.size() > 1 || (!args.isEmpty() && args.constFirst().startsWith(QLatin1Char('-')))) {
        PrintUsage(stderr);
        return 2;
    }
    const QString file = args.isEmpty() ? QString() : args.constFirst();

    CInstanceGuard guard;
    // A failed check ends the process with 0, not an error code.
    if (!CheckSingleInstance(guard))
        return 0;

    CMainFrame frame;
    // The first start opens maximised; later ones where the window was left.
    if (frame.RestoreWindowLayout()) {
        frame.show();
    } else {
        frame.show();
        frame.showMaximized();
    }
    if (AutoScan::Enabled() && frame.screen() != nullptr)
        frame.setGeometry(frame.screen()->availableGeometry());  // no window manager maximises it
    if (!AutoScan::Enabled())
        CSplashScreen::ShowSplash(&frame, AppImages::SplashBitmap());

    if (!file.isEmpty()) {
        if (AutoScan::Enabled())
            AutoScan::Start(frame, file);
        else
            QTimer::singleShot(0, &frame, [&frame, file] { frame.OpenWithPath(file); });
    }
    return app.exec();
}
