#pragma once
// "Find in All Tables": a window beside the main one that searches every table of the scanned
// file for a text on the frame's worker (with Stop, and the tables done so far) and lists each
// hit as it is found: table, line, column and the cell's text. A double-click on a hit asks the
// main window to show that cell.

#include <QDialog>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "app/TableSearch.h"

class CFrameCore;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;

class CFindAllDialog : public QDialog {
    Q_OBJECT
public:
    CFindAllDialog(CFrameCore& core, QWidget* parent = nullptr);
    ~CFindAllDialog() override;

    // Starts the search with the options of the fields; false when other work runs or the text
    // is empty.
    bool StartSearch();
    // Asks a running search to stop.
    void StopSearch();
    bool Searching() const { return m_bSearching; }
    // The hits listed so far.
    const std::vector<TableSearchHit>& Hits() const { return m_hits; }

    QLineEdit* TextEdit() const { return m_pText; }
    QCheckBox* MatchCaseBox() const { return m_pMatchCase; }
    QCheckBox* WholeCellBox() const { return m_pWholeCell; }
    QLineEdit* ColumnEdit() const { return m_pColumn; }
    QTreeWidget* HitList() const { return m_pList; }
    QLabel* StateLabel() const { return m_pState; }

signals:
    // A hit was double-clicked.
    void HitChosen(const TableSearchHit& hit);
    // The search ended (finished or stopped).
    void SearchEnded();

private:
    // Moves the hits that the worker found since the last call into the list.
    void TakeFoundHits();
    void UpdateButtons();

    CFrameCore& m_core;
    QLineEdit* m_pText = nullptr;
    QCheckBox* m_pMatchCase = nullptr;
    QCheckBox* m_pWholeCell = nullptr;
    QLineEdit* m_pColumn = nullptr;
    QPushButton* m_pFind = nullptr;
    QPushButton* m_pStop = nullptr;
    QTreeWidget* m_pList = nullptr;
    QLabel* m_pState = nullptr;
    QTimer* m_pDrain = nullptr;
    bool m_bSearching = false;
    std::vector<TableSearchHit> m_hits;

    // Shared with the worker while a search runs.
    struct Found {
        std::mutex lock;
        std::vector<TableSearchHit> hits;
        TableSearchProgress progress;
        bool ended = false;
        bool stopped = false;
    };
    std::shared_ptr<Found> m_pFound;
};
