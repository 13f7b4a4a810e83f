// The record grid over a table longer than its window: the line bar spans every line, scrolling
// moves the window, and the selection, the current line and copying follow the lines.
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <memory>
#include <string>
#include <vector>

#include "app/GridClipboard.h"
#include "app/RecordGrid.h"
#include "app/RecordModel.h"

namespace {

constexpr size_t kLines = 10000;
constexpr size_t kWindow = 1000;

// Lines "0" ... "N-1" in one column "n", a second column "twice" holding twice the number.
CRecordLines NumberLines(size_t from, size_t to)
{
    CRecordLines lines;
    for (size_t i = from; i < to; ++i) {
        lines.BeginLine();
        const std::string one = std::to_string(i);
        const std::string two = std::to_string(2 * i);
        lines.AppendCell(std::u16string(one.begin(), one.end()));
        lines.AppendCell(std::u16string(two.begin(), two.end()));
    }
    return lines;
}

}  // namespace

class TestRecordGrid : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CRecordModel> m_model;
    std::unique_ptr<QWidget> m_pane;
    CRecordGrid* m_grid = nullptr;

    // The text of the line shown at the grid's top.
    QString TopText() const
    {
        const QModelIndex top = m_grid->indexAt(QPoint(2, 2));
        return top.data().toString();
    }
    // The line of the current cell, as its text.
    QString CurrentLine() const { return m_grid->currentIndex().siblingAtColumn(0).data().toString(); }
    // The table lines of the selected rows, as their texts.
    QStringList SelectedLines() const
    {
        QStringList texts;
        for (const QModelIndex& row : m_grid->selectionModel()->selectedRows())
            texts << row.data().toString();
        texts.sort();
        return texts;
    }

private slots:
    void init()
    {
        m_model = std::make_unique<CRecordModel>();
        m_model->SetWindowLimit(kWindow);
        m_model->InsertColumn(0, QStringLiteral("n"));
        m_model->InsertColumn(1, QStringLiteral("twice"));
        m_pane = std::make_unique<QWidget>();
        m_grid = new CRecordGrid(m_model.get(), m_pane.get());
        m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
        new CGridCopyFilter(m_grid);
        auto* layout = new QHBoxLayout(m_pane.get());
        layout->addWidget(m_grid);
        layout->addWidget(m_grid->LineBar());
        m_pane->resize(400, 300);
        m_pane->show();
        m_model->AppendLines(NumberLines(0, kLines));
        QCoreApplication::processEvents();
    }

    void cleanup()
    {
        m_pane.reset();
        m_model.reset();
    }

    void lineBarSpansEveryLine()
    {
        QCOMPARE(m_model->rowCount(), static_cast<int>(kWindow));
        QCOMPARE(m_model->LineCount(), kLines);
        const QScrollBar* bar = m_grid->LineBar();
        const int page = m_grid->verticalScrollBar()->pageStep();
        QVERIFY(page > 1);
        // The bar ends where the table's last lines fill the grid, as the view's own bar does
        // for its rows.
        QCOMPARE(bar->maximum(), m_grid->verticalScrollBar()->maximum() + static_cast<int>(kLines - kWindow));
        QCOMPARE(bar->pageStep(), page);

        // Lines appended beyond a full window lengthen the bar, not the window.
        m_model->AppendLines(NumberLines(kLines, kLines + 500));
        QCoreApplication::processEvents();
        QCOMPARE(m_model->rowCount(), static_cast<int>(kWindow));
        QCOMPARE(bar->maximum(), m_grid->verticalScrollBar()->maximum() + static_cast<int>(kLines + 500 - kWindow));
    }

    void scrollingAnywhereShowsThatLine_data()
    {
        QTest::addColumn<int>("line");
        QTest::newRow("inside the first window") << 100;
        QTest::newRow("far down") << 5000;
        QTest::newRow("near the end") << 9500;
        QTest::newRow("back to the start") << 0;
    }

    void scrollingAnywhereShowsThatLine()
    {
        QFETCH(int, line);
        // Through the line bar, as a drag of its handle does.
        m_grid->LineBar()->setValue(line);
        QCOMPARE(m_grid->TopLine(), static_cast<size_t>(line));
        QCOMPARE(TopText(), QString::number(line));
        QCOMPARE(m_grid->LineBar()->value(), line);
        QVERIFY(m_model->WindowFirst() <= static_cast<size_t>(line));
        QVERIFY(m_model->WindowFirst() + kWindow <= kLines);
    }

    void wheelAndKeysCrossTheWindowsEdges()
    {
        // Wheel turns down, far past the first window: the window follows and the bar with it.
        for (int i = 0; i < 400; ++i) {
            QWheelEvent wheel(QPointF(20, 20), m_grid->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(m_grid->viewport(), &wheel);
        }
        const size_t top = m_grid->TopLine();
        QVERIFY2(top > kWindow, qPrintable(QString::number(top)));
        QCOMPARE(TopText(), QString::number(top));
        QCOMPARE(static_cast<size_t>(m_grid->LineBar()->value()), top);

        // Ctrl+End: the table's last line, not the window's; Ctrl+Home: the first.
        const QModelIndex third = m_model->index(m_grid->indexAt(QPoint(2, 2)).row() + 2, 0);
        QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, Qt::NoModifier, m_grid->visualRect(third).center());
        QCOMPARE(CurrentLine(), QString::number(top + 2));
        QTest::keyClick(m_grid, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(CurrentLine(), QString::number(kLines - 1));
        QCOMPARE(m_grid->LineBar()->value(), m_grid->LineBar()->maximum());
        QTest::keyClick(m_grid, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(CurrentLine(), QStringLiteral("0"));
        QCOMPARE(m_grid->TopLine(), size_t{0});

        // Arrow keys walk line by line across a window's edge.
        for (size_t i = 0; i < kWindow + 10; ++i)
            QTest::keyClick(m_grid, Qt::Key_Down);
        QCOMPARE(CurrentLine(), QString::number(kWindow + 10));
        QVERIFY(m_model->WindowFirst() > 0);
    }

    void selectionAndCurrentLineFollowTheirLines()
    {
        m_grid->ScrollToLine(5000);
        const size_t first = m_model->WindowFirst();
        const auto rowOf = [&](size_t line) { return static_cast<int>(line - first); };
        m_grid->selectionModel()->setCurrentIndex(m_model->index(rowOf(5005), 0), QItemSelectionModel::NoUpdate);
        m_grid->selectionModel()->select(QItemSelection(m_model->index(rowOf(4990), 0), m_model->index(rowOf(4992), 1)),
                                         QItemSelectionModel::Select);
        m_grid->selectionModel()->select(QItemSelection(m_model->index(rowOf(5010), 0), m_model->index(rowOf(5010), 1)),
                                         QItemSelectionModel::Select);
        // Far enough to move the window, near enough to keep the lines inside it.
        m_grid->ScrollToLine(5400);
        QVERIFY(m_model->WindowFirst() != first);
        QCOMPARE(SelectedLines(), (QStringList{"4990", "4991", "4992", "5010"}));
        QCOMPARE(CurrentLine(), QStringLiteral("5005"));
        // Lines that leave the window leave the selection.
        m_grid->ScrollToLine(kLines - 1);
        QVERIFY(SelectedLines().isEmpty());
        QVERIFY(!m_grid->currentIndex().isValid());
    }

    void dragSelectionKeepsItsWindow()
    {
        // A drag that selects starts at a line; the window does not move under it, so the
        // selection runs from that line, whatever the view scrolled meanwhile.
        m_grid->ScrollToLine(500);
        const size_t first = m_model->WindowFirst();
        const QModelIndex start = m_grid->indexAt(QPoint(2, 2));
        const QPoint from = m_grid->visualRect(start).center();
        QTest::mousePress(m_grid->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        QMouseEvent move(QEvent::MouseMove, from + QPoint(0, 30), m_grid->viewport()->mapToGlobal(from + QPoint(0, 30)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_grid->viewport(), &move);
        m_grid->verticalScrollBar()->setValue(m_grid->verticalScrollBar()->maximum());
        QCOMPARE(m_model->WindowFirst(), first);
        QCOMPARE(m_grid->LineBar()->value(), static_cast<int>(m_grid->TopLine()));
        QTest::mouseRelease(m_grid->viewport(), Qt::LeftButton, Qt::NoModifier, from + QPoint(0, 30));
        QCOMPARE(SelectedLines().first(), start.data().toString());
        // Released, the next scroll moves the window again.
        m_grid->verticalScrollBar()->setValue(m_grid->verticalScrollBar()->maximum() - 1);
        QVERIFY(m_model->WindowFirst() > first);
    }

    void selectAllCopiesEveryLineOfTheTable()
    {
        QString expected = QStringLiteral("n\ttwice\n");
        for (size_t i = 0; i < kLines; ++i)
            expected += QStringLiteral("%1\t%2\n").arg(i).arg(2 * i);

        m_grid->setFocus();
        QTest::keyClick(m_grid, Qt::Key_A, Qt::ControlModifier);
        QVERIFY(m_grid->WholeTableSelected());
        QApplication::clipboard()->clear();
        QTest::keyClick(m_grid, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), expected);

        // The copy of a whole table reports how far it got, and stops when told to.
        std::vector<size_t> reported;
        const QString counted = SelectedLinesAsTsv(*m_grid, [&](size_t done, size_t total) {
            reported.push_back(done);
            return total == kLines;
        });
        QCOMPARE(counted, expected);
        QCOMPARE(reported, (std::vector<size_t>{0, 4096, 8192}));
        QVERIFY(SelectedLinesAsTsv(*m_grid, [](size_t done, size_t) { return done < 4096; }).isEmpty());

        // Still the whole table after the window moved.
        m_grid->ScrollToLine(7000);
        QVERIFY(m_model->WindowFirst() > 0);
        QVERIFY(m_grid->WholeTableSelected());
        QApplication::clipboard()->clear();
        QTest::keyClick(m_grid, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), expected);

        // A click on one line ends it: that line alone.
        const QModelIndex fourth = m_model->index(m_grid->indexAt(QPoint(2, 2)).row() + 3, 0);
        QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, Qt::NoModifier, m_grid->visualRect(fourth).center());
        QVERIFY(!m_grid->WholeTableSelected());
        const size_t line = m_grid->TopLine() + 3;
        QApplication::clipboard()->clear();
        QTest::keyClick(m_grid, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("n\ttwice\n%1\t%2\n").arg(line).arg(2 * line));
    }

    void deletingAllLinesStartsTheWindowAgain()
    {
        m_grid->ScrollToLine(8000);
        m_model->DeleteAllLines();
        QCoreApplication::processEvents();
        QCOMPARE(m_model->WindowFirst(), size_t{0});
        QCOMPARE(m_grid->LineBar()->maximum(), 0);
        m_model->AppendLines(NumberLines(0, 50));
        QCoreApplication::processEvents();
        QCOMPARE(m_model->rowCount(), 50);
        QCOMPARE(TopText(), QStringLiteral("0"));
    }
};

QTEST_MAIN(TestRecordGrid)
#include "test_record_grid.moc"
