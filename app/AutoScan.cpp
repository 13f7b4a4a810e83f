#include "app/AutoScan.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "app/AppServices.h"
#include "app/FolderTree.h"
#include "app/LineOrder.h"
#include "app/TableSearch.h"
#include "app/MainFrame.h"
#include "app/RecordGrid.h"
#include "app/RecordModel.h"
#include "app/ScanOptionsDialog.h"
#include "reader/ReaderTypes.h"

namespace AutoScan {

namespace {

const char* const kScanCompleted = "Scanning process completed for the selected file.";

// How long the user-interface thread went without serving its timers: a measure of how
// responsive the window stayed during the run.
struct CResponsiveness {
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
};
CResponsiveness g_responsiveness;
// When the table was clicked and when its first lines reached the grid (ms on the clock above).
qint64 g_nClickedAt = -1;
qint64 g_nFirstLinesAt = -1;
// When the table's last lines were in (the load's worker ended), polled every 50 ms.
qint64 g_nLoadedAt = -1;

void StartResponsivenessProbe(QObject* owner)
{
    g_responsiveness.clock.start();
    auto* probe = new QTimer(owner);
    probe->setInterval(10);
    QObject::connect(probe, &QTimer::timeout, owner, [] {
        const qint64 now = g_responsiveness.clock.elapsed();
        g_responsiveness.longest = std::max(g_responsiveness.longest, now - g_responsiveness.last);
        g_responsiveness.last = now;
    });
    probe->start();
}

void Finish(CMainFrame& frame)
{
    std::fprintf(stderr, "pagelens: %lld ms in all, longest pause of the user-interface thread %lld ms\n",
                 static_cast<long long>(g_responsiveness.clock.elapsed()),
                 static_cast<long long>(g_responsiveness.longest));
    if (const CRecordModel* model = frame.RecordModel(); model != nullptr && g_nClickedAt >= 0)
        std::fprintf(stderr, "pagelens: record grid %zu lines in %zu bytes, first lines %lld ms after the click\n",
                     model->LineCount(), model->MemoryBytes(),
                     static_cast<long long>(g_nFirstLinesAt >= 0 ? g_nFirstLinesAt - g_nClickedAt : -1));
    if (g_nClickedAt >= 0 && g_nLoadedAt >= 0)
        std::fprintf(stderr, "pagelens: table loaded %lld ms after the click\n",
                     static_cast<long long>(g_nLoadedAt - g_nClickedAt));
    const QString path = qEnvironmentVariable("PAGELENS_SCREENSHOT");
    if (path.isEmpty()) {
        // A benchmark run ends here; otherwise the window stays for a look.
        if (qEnvironmentVariableIsSet("PAGELENS_AUTOSCAN_QUIT"))
            QCoreApplication::exit(0);
        return;
    }
    QScreen* screen = frame.screen() != nullptr ? frame.screen() : QGuiApplication::primaryScreen();
    QPixmap picture = screen != nullptr ? screen->grabWindow(0) : QPixmap();
    if (picture.isNull() || picture.size().isEmpty())
        picture = frame.grab();
    const bool saved = picture.save(path, "PNG");
    std::fprintf(stderr, "pagelens: %s %s\n", saved ? "screenshot written to" : "cannot write", qPrintable(path));
    QCoreApplication::exit(saved ? 0 : 1);
}

// After the load, the grid is scrolled as a user would: the line bar dragged to the middle, the
// end and a quarter, all lines selected, the wheel turned past the window's edges, Ctrl+End and
// Ctrl+Home. The
// responsiveness figure covers these moves too.
// With PAGELENS_AUTOSCAN_BROWSE set: the times of a sort by the first number column, by the
// first text column and by the texts of a Long Integer column (every text distinct) of the
// loaded table, of a filter over every column and of a find in all tables, each computed once
// here on the user-interface thread (the worker runs the same code): wall and CPU time, the
// memory that the process gained and the peak of its resident memory meanwhile.
// A figure of /proc/self/status in KiB ("VmRSS", the resident memory; "VmHWM", its peak).
long long StatusKiB(const char* field)
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
        return -1;
    char line[256];
    long long kib = -1;
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof(line), status) != nullptr)
        if (std::strncmp(line, field, length) == 0 && line[length] == ':' &&
            std::sscanf(line + length + 1, "%lld", &kib) == 1)
            break;
    std::fclose(status);
    return kib;
}

// Sets the peak of the resident memory back to what is resident now (Linux: "5" to
// clear_refs), so that the peak read afterwards is the peak of the work in between; false
// where that cannot be done.
bool ResetResidentPeak()
{
    FILE* refs = std::fopen("/proc/self/clear_refs", "w");
    if (refs == nullptr)
        return false;
    const bool written = std::fputs("5", refs) >= 0;
    return std::fclose(refs) == 0 && written;
}

double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

void BrowseTimes(CMainFrame& frame)
{
    CRecordModel* model = frame.RecordModel();
    int number = -1;
    int text = -1;
    for (int c = 0; c < model->columnCount(); ++c) {
        const SortKind kind = SortKindOf(model->ColumnType(c));
        if (kind == SortKind::Number && number < 0)
            number = c;
        if (kind == SortKind::Text && text < 0 && model->ColumnType(c) != 0)
            text = c;
    }
    CStoredLineReader reader(*model);
    const size_t lines = reader.LineCount();
    const auto report = [&](const char* what, int column, auto&& work) {
        if (column < 0)
            return;
        const long long before = StatusKiB("VmRSS");
        const bool peaked = ResetResidentPeak();
        const double cpu = ThreadCpuMs();
        QElapsedTimer clock;
        clock.start();
        const size_t kept = work();
        const long long ms = static_cast<long long>(clock.elapsed());
        const double cpuMs = ThreadCpuMs() - cpu;
        // The peak over the resident memory before, per line of the table.
        const long long peak = peaked ? StatusKiB("VmHWM") - before : -1;
        std::fprintf(stderr,
                     "pagelens: %s (column %d) %lld ms, %.0f ms CPU, %zu lines, %lld KiB more resident, peak %lld KiB "
                     "more (%.1f bytes per line)\n",
                     what, column, ms, cpuMs, kept, StatusKiB("VmRSS") - before, peak,
                     peak < 0 || lines == 0 ? -1.0 : static_cast<double>(peak) * 1024 / static_cast<double>(lines));
    };
    report("sort by number", number, [&] { return SortedLines(reader, number, SortKind::Number, false)->size(); });
    report("sort by text", text, [&] { return SortedLines(reader, text, SortKind::Text, false)->size(); });
    // The worst case of a text sort: every text distinct. The texts of a Long Integer column
    // (the bench file numbers one consecutively) sorted as texts.
    int distinct = -1;
    for (int c = 0; c < model->columnCount() && distinct < 0; ++c)
        if (model->ColumnType(c) == COL_LONG)
            distinct = c;
    report("sort by text, distinct texts", distinct,
           [&] { return SortedLines(reader, distinct, SortKind::Text, false)->size(); });
    report("filter", 0, [&] {
        const std::vector<bool> matches = *MatchingLines(reader, QStringLiteral("zz9"), -1);
        return static_cast<size_t>(std::count(matches.begin(), matches.end(), true));
    });
    // Find in all tables, as its worker runs it, here on this thread.
    CFrameCore& core = frame.Core();
    const int32_t shown = core.CurrentTablePage();
    report("find in all tables", 0, [&] {
        size_t hits = 0;
        core.SetRunning(1);
        TableSearchOptions options;
        options.text = QStringLiteral("zz9");
        SearchAllTables(core, options, [&](const TableSearchHit&) { return ++hits < 100000; });
        core.SetRunning(0);
        core.RestoreCurrentTable(shown);
        return hits;
    });
}

void ScrollTour(CMainFrame& frame, int step)
{
    CRecordGrid* grid = frame.RecordGrid();
    QScrollBar* bar = grid->LineBar();
    QScrollBar* rows = grid->verticalScrollBar();
    // Wheel turns of a screen each, long enough to cross the edge of a window both ways.
    constexpr int kTurns = 48;
    auto key = [grid](int code, Qt::KeyboardModifiers modifiers) {
        QKeyEvent press(QEvent::KeyPress, code, modifiers);
        QCoreApplication::sendEvent(grid, &press);
    };
    int delay = 100;
    if (step == 0) {
        bar->setValue(bar->maximum() / 2);
    } else if (step == 1) {
        bar->setValue(bar->maximum());
    } else if (step == 2) {
        bar->setValue(bar->maximum() / 4);
    } else if (step == 3) {
        key(Qt::Key_A, Qt::ControlModifier);  // the selection then moves with every window
    } else if (step < 4 + 2 * kTurns) {
        rows->setValue(rows->value() + (step < 4 + kTurns ? 1 : -1) * rows->pageStep() * 2048);
        delay = 20;
    } else if (step == 4 + 2 * kTurns) {
        key(Qt::Key_End, Qt::ControlModifier);
    } else if (step == 5 + 2 * kTurns) {
        key(Qt::Key_Home, Qt::ControlModifier);
    } else {
        std::fprintf(stderr, "pagelens: grid scrolled, top line %zu\n", grid->TopLine());
        if (qEnvironmentVariableIsSet("PAGELENS_AUTOSCAN_BROWSE"))
            BrowseTimes(frame);
        QTimer::singleShot(300, &frame, [&frame] { Finish(frame); });
        return;
    }
    QTimer::singleShot(delay, &frame, [&frame, step] { ScrollTour(frame, step + 1); });
}

void WaitUntilIdle(CMainFrame& frame)
{
    if (frame.Core().IsBusy() || frame.HasWorker()) {
        QTimer::singleShot(50, &frame, [&frame] { WaitUntilIdle(frame); });
        return;
    }
    if (g_nClickedAt >= 0 && g_nLoadedAt < 0)
        g_nLoadedAt = g_responsiveness.clock.elapsed();
    QTimer::singleShot(800, &frame, [&frame] {
        if (g_nClickedAt >= 0)
            ScrollTour(frame, 0);
        else
            Finish(frame);
    });
}

void ClickTable(CMainFrame& frame)
{
    CFolderTree* tree = frame.Tree();
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        tree->topLevelItem(i)->setExpanded(true);  // the picture shows every group
    const QString wanted = qEnvironmentVariable("PAGELENS_AUTOSCAN_TABLE");
    QTreeWidgetItem* target = nullptr;
    for (int i = 0; i < tree->topLevelItemCount() && target == nullptr; ++i) {
        QTreeWidgetItem* root = tree->topLevelItem(i);
        for (int j = 0; j < root->childCount() && target == nullptr; ++j) {
            QTreeWidgetItem* child = root->child(j);
            const auto tag = tree->Tag(tree->HandleOf(child));
            if (!tag || tag->kind != NodeTable)
                continue;
            if (wanted.isEmpty() || child->text(0) == wanted)
                target = child;
        }
    }
    if (target == nullptr) {
        std::fprintf(stderr, "pagelens: no table to click\n");
        WaitUntilIdle(frame);
        return;
    }
    tree->scrollToItem(target);
    if (CRecordModel* model = frame.RecordModel()) {
        QObject::connect(model, &QAbstractItemModel::rowsInserted, &frame, [] {
            if (g_nFirstLinesAt < 0)
                g_nFirstLinesAt = g_responsiveness.clock.elapsed();
        });
    }
    g_nClickedAt = g_responsiveness.clock.elapsed();
    const QPoint at = tree->LabelRect(target).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, tree->viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, tree->viewport()->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &release);
    QTimer::singleShot(50, &frame, [&frame] { WaitUntilIdle(frame); });
}

}  // namespace

bool Enabled() { return qEnvironmentVariableIsSet("PAGELENS_AUTOSCAN"); }

void Start(CMainFrame& frame, const QString& file)
{
    StartResponsivenessProbe(&frame);
    AppServices::MessageHook() = [&frame](const QString& text, MsgButtons buttons, MsgIcon) {
        std::fprintf(stderr, "pagelens: message: %s\n", qPrintable(text));
        if (text == QLatin1String(kScanCompleted))
            QTimer::singleShot(300, &frame, [&frame] { ClickTable(frame); });
        return buttons == MsgButtons::YesNo ? MsgResult::Yes : MsgResult::Ok;
    };
    QTimer::singleShot(300, &frame, [&frame, file] {
        QTimer::singleShot(400, frame.ScanOptionsDialog(), [&frame] { frame.ScanOptionsDialog()->OkButton()->click(); });
        frame.OpenWithPath(file);
    });
}

}  // namespace AutoScan
