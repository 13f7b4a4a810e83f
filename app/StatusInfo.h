#pragma once
// The status bar's account of the grid: the file's name, "Record 123 of 2,155", the
// selection's size, the filter's "N of M records" and, while a table loads, the lines read.

#include <QObject>
#include <QString>
#include <functional>

class CRecordGrid;
class QLabel;
class QStatusBar;

class CStatusInfo : public QObject {
    Q_OBJECT
public:
    CStatusInfo(QStatusBar* bar, CRecordGrid* grid);

    // The database file shown (its name only); the empty text for none.
    void SetFilePath(const QString& path);
    // Whether a table is loading: the record label then counts the lines read instead.
    void SetLoadingTest(std::function<bool()> loading) { m_loading = std::move(loading); }
    // Takes the current state of the grid into the labels.
    void Refresh();

    QLabel* FileLabel() const { return m_pFile; }
    QLabel* RecordLabel() const { return m_pRecord; }
    QLabel* SelectionLabel() const { return m_pSelection; }
    QLabel* FilterLabel() const { return m_pFilter; }

    // 2155 as "2,155".
    static QString Count(unsigned long long n);

private:
    CRecordGrid* m_pGrid;
    QLabel* m_pFile;
    QLabel* m_pRecord;
    QLabel* m_pSelection;
    QLabel* m_pFilter;
    std::function<bool()> m_loading;
};
