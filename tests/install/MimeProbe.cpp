// Prints the file type that the desktop's shared MIME database gives each file named on the
// command line, by content alone, one per line. The database is found through XDG_DATA_DIRS.

#include <QCoreApplication>
#include <QMimeDatabase>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QMimeDatabase db;
    for (int i = 1; i < argc; ++i) {
        const QMimeType type = db.mimeTypeForFile(QString::fromLocal8Bit(argv[i]), QMimeDatabase::MatchContent);
        std::printf("%s\n", type.name().toUtf8().constData());
    }
    return 0;
}
