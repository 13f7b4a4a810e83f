#pragma once
// The record grid's own bar above it: the filter field with its column list (Ctrl+L) and the
// find field with its Next and Previous buttons (Ctrl+F, F3, Shift+F3). The filter follows the
// typing after a short pause.

#include <QWidget>

class CGridBrowser;
class CRecordModel;
class QComboBox;
class QLineEdit;
class QTimer;
class QToolButton;

class CGridBar : public QWidget {
    Q_OBJECT
public:
    CGridBar(CGridBrowser* browser, CRecordModel* model, QWidget* parent = nullptr);

    QLineEdit* FilterEdit() const { return m_pFilter; }
    // "All Columns", then the grid's headings.
    QComboBox* FilterColumnList() const { return m_pFilterColumn; }
    QLineEdit* FindEdit() const { return m_pFind; }
    // Typing pause before the filter applies, in milliseconds.
    static constexpr int kFilterDelay = 250;

    void FocusFilter();
    void FocusFind();
    // The next (previous) cell holding the find field's text.
    void FindNext(bool backwards);
    // Applies the filter field now (the pause cut short).
    void ApplyFilter();

private:
    void RefillColumns();

    CGridBrowser* m_pBrowser;
    CRecordModel* m_pModel;
    QLineEdit* m_pFilter = nullptr;
    QComboBox* m_pFilterColumn = nullptr;
    QLineEdit* m_pFind = nullptr;
    QToolButton* m_pNext = nullptr;
    QToolButton* m_pPrevious = nullptr;
    QTimer* m_pFilterTimer = nullptr;
};
